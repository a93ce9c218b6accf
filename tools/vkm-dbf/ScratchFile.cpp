#include "ScratchFile.h"

#include <random>
#include <system_error>
#include <vector>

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
    if (!dbf::ReplaceDurably(path_, target, code)) {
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

bool ScratchFolder::MoveAllTo(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& names, std::string& error) {
    const std::filesystem::path aside = path_ / ".replaced";
    std::vector<std::filesystem::path> setAside;
    std::vector<std::filesystem::path> movedIn;
    std::error_code code;
    std::filesystem::create_directory(aside, code);
    for (const auto& name : names) {
        if (code) break;
        if (std::filesystem::exists(folder / name, code))
            std::filesystem::rename(folder / name, aside / name, code);
        if (code) break;
        setAside.push_back(name);
        if (dbf::ReplaceDurably(path_ / name, folder / name, code)) movedIn.push_back(name);
    }
    if (!code) return true;
    error = code.message();
    // Back as they were: the new files return here, the old ones to their places.
    std::error_code ignored;
    for (auto it = movedIn.rbegin(); it != movedIn.rend(); ++it)
        std::filesystem::rename(folder / *it, path_ / *it, ignored);
    for (auto it = setAside.rbegin(); it != setAside.rend(); ++it)
        if (std::filesystem::exists(aside / *it, ignored))
            std::filesystem::rename(aside / *it, folder / *it, ignored);
    return false;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
}

}  // namespace vkm::dbftool
