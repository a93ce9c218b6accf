#pragma once
// A file name of our own, removed when the object goes unless it was kept.
#include <filesystem>
#include <string>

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

using dbf::PathFromUtf8;
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace vkm::dbftool
