#pragma once
// Scratch places beside a file being replaced: a file name of our own, removed when the
// object goes unless it was kept; a folder of our own, removed with what it holds.
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

class ScratchFile {
  public:
    // A new name in `folder` that no file has yet, starting with `stem`.
    ScratchFile(const std::filesystem::path& folder, const std::string& stem);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Utf8() const;
    // Puts the file in place of `target`; false with `error` set when it cannot.
    bool MoveTo(const std::filesystem::path& target, std::string& error);

  private:
    std::filesystem::path path_;
    bool kept_ = false;
};

class ScratchFolder {
  public:
    // Makes a new folder in `folder` whose name starts with `stem`; Made() tells whether
    // it could.
    ScratchFolder(const std::filesystem::path& folder, const std::string& stem);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return made_; }
    const std::filesystem::path& Path() const { return path_; }
    // Puts the files `names` held here in place of the files of those names in `folder`,
    // in that order, all or none: each is renamed over the old file, which is kept here
    // first and put back when a later move fails. False with `error` set when they are
    // not in place.
    bool MoveAllTo(const std::filesystem::path& folder,
                   const std::vector<std::filesystem::path>& names, std::string& error);

  private:
    std::filesystem::path path_;
    bool made_ = false;
};

// Copies `file` to another name beside it that no file has, FILE.bak, FILE.bak2, ...:
// `kept`; false with `error` set when it cannot.
bool KeepCopy(const std::string& file, std::string& kept, std::string& error);

using dbf::PathFromUtf8;
using dbf::Utf8FromPath;

}  // namespace vkm::dbftool
