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

namespace {

// A second name for the file `from`: a hard link where the file system has them, else a copy.
void KeepAs(const std::filesystem::path& from, const std::filesystem::path& to,
            std::error_code& error) {
    std::filesystem::create_hard_link(from, to, error);
    if (error) std::filesystem::copy_file(from, to, error);
}

}  // namespace

bool ScratchFolder::MoveAllTo(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& names, std::string& error) {
    const std::filesystem::path kept = path_ / ".replaced";
    struct Moved {
        std::filesystem::path name;
        bool replaced;  // an old file of that name is kept in `kept`
    };
    std::vector<Moved> movedIn;
    std::error_code code;
    std::filesystem::create_directory(kept, code);
    // Each new file is renamed over the old one, never after it: the name always reaches
    // one of them, for a writer and after a crash.
    for (const auto& name : names) {
        if (code) break;
        const bool replaced = std::filesystem::exists(folder / name, code);
        if (replaced) KeepAs(folder / name, kept / name, code);
        if (code || !dbf::ReplaceDurably(path_ / name, folder / name, code)) break;
        movedIn.push_back({name, replaced});
    }
    if (!code) return true;
    error = code.message();
    // Back as they were: each old file over the new one, a file that was not there removed.
    std::error_code ignored;
    for (auto it = movedIn.rbegin(); it != movedIn.rend(); ++it) {
        if (it->replaced)
            dbf::ReplaceDurably(kept / it->name, folder / it->name, ignored);
        else
            std::filesystem::remove(folder / it->name, ignored);
    }
    return false;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
}

}  // namespace vkm::dbftool
