#pragma once
// A binary file addressed by byte offset: every read and write names its offset (pread
// and pwrite; ReadFile and WriteFile with an offset on Windows), so no call moves a
// shared position. Opened so that the same process and others can open it again for
// reading and writing meanwhile. Closed when the object goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dbf/TqdDBF.h"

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
    enum class Mode { kRead, kReadWrite, kCreate, kCreateNew };
    // nullptr when the file cannot be opened (kRead, kReadWrite) or created (kCreate,
    // replaces; kCreateNew, only where no file has the name).
    static std::unique_ptr<TableFile> Open(const std::string& utf8Path, Mode mode);

    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Bytes read: fewer than `size` at the end of the file or on an error.
    std::size_t ReadAt(std::int64_t offset, void* data, std::size_t size);
    bool WriteAt(std::int64_t offset, const void* data, std::size_t size);
    std::optional<std::int64_t> Size();
    // The file ends at `size`: longer files are cut there.
    bool Truncate(std::int64_t size);
    // Closes the file now; false when the system reports that the close failed (the
    // written bytes may then be lost). The object is of no further use.
    bool Close();
    std::optional<FileIdentity> Identity();
    // The identity of the file a path names now; nullopt when none can be reached.
    static std::optional<FileIdentity> IdentityOf(const std::string& utf8Path);
    // The writers' lock: held through one handle at a time, by this process or another,
    // and waited for. It covers a byte far past any table's end, so no read or write of
    // the file meets it. False where the file system keeps no such locks.
    bool LockWriters();
    void UnlockWriters();
    // The file lies on a network file system (NFS, SMB/CIFS; a remote drive on Windows),
    // where a handle kept open weakens the lock flag between machines.
    bool IsRemote();

  private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit TableFile(Handle handle) : handle_(handle) {}

    Handle handle_;
    bool open_ = true;
};

}  // namespace vkm::dbf
