#include "ScratchFile.h"

#include <random>
#include <system_error>

namespace vkm::dbftool {

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

// A name in `folder` starting with `stem` that no file has yet.
std::filesystem::path UnusedName(const std::filesystem::path& folder, const std::string& stem) {
    std::random_device random;
    std::error_code error;
    std::filesystem::path path;
    do {
        path = folder / (stem + "-" + std::to_string(random()) + ".tmp");
    } while (std::filesystem::exists(path, error));
    return path;
}

}  // namespace

ScratchFile::ScratchFile(const std::filesystem::path& folder, const std::string& stem)
    : path_(UnusedName(folder, stem)) {}

ScratchFile::~ScratchFile() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(path_, ignored);
}

std::string ScratchFile::Utf8() const {
    return Utf8FromPath(path_);
}

bool ScratchFile::MoveTo(const std::filesystem::path& target, std::string& error) {
    std::error_code code;
    std::filesystem::rename(path_, target, code);
    if (code) {
        error = code.message();
        return false;
    }
    kept_ = true;
    return true;
}

ScratchFolder::ScratchFolder(const std::filesystem::path& folder, const std::string& stem) {
    std::error_code error;
    // Another process may take the name between the look and the making: try again.
    for (int attempt = 0; attempt < 8 && !made_; ++attempt) {
        path_ = UnusedName(folder, stem);
        made_ = std::filesystem::create_directory(path_, error);
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
}

}  // namespace vkm::dbftool
