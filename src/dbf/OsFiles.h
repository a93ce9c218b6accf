/*
 * Declares the file layer that reaches the real disk. Open hands out a TableFile for work on a
 * file's bytes, while the other calls take paths and report failure by their result. It holds no
 * state of its own.
 */
#pragma once
// The file layer of the operating system: POSIX (Linux) and Windows.
#include "dbf/FileSystem.h"

namespace vkm::dbf {

class OsFileSystem final : public FileSystem {
  public:
    std::unique_ptr<TableFile> Open(const Path& path, TableFile::Mode mode) override;
    std::optional<FileIdentity> IdentityOf(const Path& path) override;
    PathKind KindOf(const Path& path) override;
    std::error_code Rename(const Path& from, const Path& to) override;
    std::error_code Link(const Path& from, const Path& to) override;
    std::error_code Remove(const Path& path) override;
    std::error_code MakeFolder(const Path& path) override;
    std::vector<Path> List(const Path& folder) override;
    std::error_code SyncFile(const Path& path) override;
    // Call it after Rename: on POSIX this is what makes the new name last.
    std::error_code SyncFolder(const Path& folder) override;
    std::optional<Time> ModifiedAt(const Path& path) override;
    std::error_code SetModifiedAt(const Path& path, Time time) override;
    void CopyPermissions(const Path& from, const Path& to) override;
};

}  // namespace vkm::dbf
