#include "ScratchFile.h"

#include <random>
#include <system_error>
#include <vector>

namespace vkm::dbftool {

namespace {

// A name in `folder` starting with `stem` that no file has yet.
std::filesystem::path UnusedName(const std::filesystem::path& folder, const std::string& stem) {
    std::random_device random;
    std::filesystem::path path;
    do {
        path = folder / (stem + "-" + std::to_string(random()) + ".tmp");
    } while (dbf::KindOfPath(path) != dbf::PathKind::kNone);
    return path;
}

}  // namespace

ScratchFile::ScratchFile(const std::filesystem::path& folder, const std::string& stem)
    : path_(UnusedName(folder, stem)) {}

ScratchFile::~ScratchFile() {
    if (!kept_) dbf::RemovePath(path_);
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
        made_ = dbf::MakeFolder(path_, error);
    }
}

namespace {

// Keeps the file `from` as `to` too: a hard link where the file system has them, else a
// copy. False, with no error, when there is no file `from`.
bool KeepAs(const std::filesystem::path& from, const std::filesystem::path& to,
            std::error_code& error) {
    if (dbf::LinkFile(from, to, error)) return true;
    if (error == std::errc::no_such_file_or_directory) {
        error.clear();
        return false;
    }
    return dbf::CopyToNewFile(from, to, error);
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
    dbf::MakeFolder(kept, code);
    // Each new file is renamed over the old one, never after it: the name always reaches
    // one of them, for a writer and after a crash.
    for (const auto& name : names) {
        if (code) break;
        const bool replaced = KeepAs(folder / name, kept / name, code);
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
            dbf::RemovePath(folder / it->name);
    }
    return false;
}

bool KeepCopy(const std::string& file, std::string& kept, std::string& error) {
    const auto source = dbf::PathFromUtf8(file);
    for (int n = 1; n < 1000; ++n) {
        kept = file + ".bak" + (n == 1 ? "" : std::to_string(n));
        std::error_code failure;
        if (dbf::CopyToNewFile(source, dbf::PathFromUtf8(kept), failure)) return true;
        if (failure != std::errc::file_exists) {
            error = failure.message();
            return false;
        }
    }
    error = "every name " + file + ".bak... is taken";
    return false;
}

ScratchFolder::~ScratchFolder() {
    if (made_) dbf::RemovePath(path_);
}

}  // namespace vkm::dbftool
