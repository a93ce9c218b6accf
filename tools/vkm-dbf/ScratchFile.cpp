#include "ScratchFile.h"

#include <random>
#include <system_error>

namespace vkm::dbftool {

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

ScratchFile::ScratchFile(const std::filesystem::path& folder, const std::string& stem) {
    std::random_device random;
    std::error_code error;
    do {
        path_ = folder / (stem + "-" + std::to_string(random()) + ".tmp");
    } while (std::filesystem::exists(path_, error));
}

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

}  // namespace vkm::dbftool
