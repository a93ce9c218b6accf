#pragma once
// The file layer: every file operation of the engine, and of the table tool through the
// engine's file functions, goes through the FileSystem in use. The program uses the
// operating system's; tests and fuzzers put one in memory in its place (MemoryFiles.h).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "dbf/TableFile.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

class FileSystem {
  public:
    using Path = std::filesystem::path;
    using Time = std::filesystem::file_time_type;

    virtual ~FileSystem() = default;
    virtual std::unique_ptr<TableFile> Open(const Path& path, TableFile::Mode mode) = 0;
    virtual std::optional<FileIdentity> IdentityOf(const Path& path) = 0;
    virtual PathKind KindOf(const Path& path) = 0;
    // Moves `from` to `to`, replacing a file there; on Windows the move is on the disk
    // when the call returns.
    virtual std::error_code Rename(const Path& from, const Path& to) = 0;
    // A second name `to` for the file `from`; fails when `to` exists.
    virtual std::error_code Link(const Path& from, const Path& to) = 0;
    // Removes a file or an empty folder.
    virtual std::error_code Remove(const Path& path) = 0;
    virtual std::error_code MakeFolder(const Path& path) = 0;
    // The names of a folder's entries (files and folders).
    virtual std::vector<Path> List(const Path& folder) = 0;
    // The file's written bytes are on the disk.
    virtual std::error_code SyncFile(const Path& path) = 0;
    // The folder's entries are on the disk (a rename or a new file in it outlives a crash).
    virtual std::error_code SyncFolder(const Path& folder) = 0;
    virtual std::optional<Time> ModifiedAt(const Path& path) = 0;
    virtual std::error_code SetModifiedAt(const Path& path, Time time) = 0;
    // `to` gets the access rights of `from` where the file system keeps them.
    virtual void CopyPermissions(const Path& from, const Path& to) = 0;
};

// Whether both paths reach one file that exists (std::filesystem::equivalent).
bool SameFile(const FileSystem::Path& a, const FileSystem::Path& b);

// The file layer in use: the operating system's unless a test put another in place.
FileSystem& Files();

// Puts `files` in place of the file layer for this object's life, for a test or a fuzzer;
// no file may be open meanwhile from before.
class UsingFiles {
  public:
    explicit UsingFiles(FileSystem& files);
    ~UsingFiles();
    UsingFiles(const UsingFiles&) = delete;
    UsingFiles& operator=(const UsingFiles&) = delete;

  private:
    FileSystem* previous_;
};

}  // namespace vkm::dbf
