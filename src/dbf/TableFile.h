#pragma once
// An open file of the engine, addressed by byte offset: every read and write names its
// offset, so no call moves a shared position. Opened so that the same process and others
// can open it again for reading and writing meanwhile; closed when the object goes. What
// it reaches is the file layer's (FileSystem.h): the operating system's files, or a test's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vkm::dbf {

// Which file a handle reaches: the volume and the file's number on it (device and inode;
// volume serial and file index on Windows). A file replaced under the same name differs.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

class TableFile {
  public:
    enum class Mode {
        kRead,
        kReadWrite,
        kCreate,     // made anew, or an existing file emptied
        kCreateNew,  // made anew; fails when the name is taken
    };
    // Through the file layer in use; nullptr when the file cannot be opened (kRead,
    // kReadWrite) or created.
    static std::unique_ptr<TableFile> Open(const std::string& utf8Path, Mode mode);
    // The identity of the file a path names now; nullopt when none can be reached.
    static std::optional<FileIdentity> IdentityOf(const std::string& utf8Path);

    TableFile() = default;
    virtual ~TableFile() = default;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Bytes read: fewer than `size` at the end of the file or on an error.
    virtual std::size_t ReadAt(std::int64_t offset, void* data, std::size_t size) = 0;
    virtual bool WriteAt(std::int64_t offset, const void* data, std::size_t size) = 0;
    virtual std::optional<std::int64_t> Size() = 0;
    // The file ends at `size`: longer files are cut there.
    virtual bool Truncate(std::int64_t size) = 0;
    // The written bytes are on the disk, so that they outlive a crash or power loss.
    virtual bool Sync() = 0;
    // Closes the file now; false when the system reports that the close failed (the
    // written bytes may then be lost). The object is of no further use.
    virtual bool Close() = 0;
    virtual std::optional<FileIdentity> Identity() = 0;
    // The writers' lock: held through one handle at a time, by this process or another,
    // and waited for. It covers a byte far past any table's end, so no read or write of
    // the file meets it. False where the file system keeps no such locks.
    virtual bool LockWriters() = 0;
    // The writers' lock if no other handle holds it; false at once where one does.
    virtual bool TryLockWriters() = 0;
    virtual void UnlockWriters() = 0;
    // The file lies on a network file system (NFS, SMB/CIFS; a remote drive on Windows),
    // where a handle kept open weakens the lock flag between machines.
    virtual bool IsRemote() = 0;
};

}  // namespace vkm::dbf
