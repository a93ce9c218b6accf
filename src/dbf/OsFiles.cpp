// The operating system's files: POSIX (Linux) and Windows.
#include "dbf/OsFiles.h"

#include <algorithm>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vkm::dbf {

namespace {

namespace fs = std::filesystem;

// The byte the writers' lock covers: 256 TiB, past the end of any table (at most about
// 128 TiB of records) on every file system that can hold one.
constexpr std::int64_t kWritersLockOffset = std::int64_t{1} << 48;

// Owns one open system handle for its lifetime. Each read and write names its own offset, so
// callers share no file position, and the writers' lock belongs to the handle: closing it gives
// the lock up.
class OsFile final : public TableFile {
  public:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit OsFile(Handle handle) : handle_(handle) {}
    ~OsFile() override;

    std::size_t ReadAt(std::int64_t offset, void* data, std::size_t size) override;
    bool WriteAt(std::int64_t offset, const void* data, std::size_t size) override;
    std::optional<std::int64_t> Size() override;
    bool Truncate(std::int64_t size) override;
    bool Sync() override;
    bool Close() override;
    std::optional<FileIdentity> Identity() override;
    bool LockWriters() override;
    bool TryLockWriters() override;
    void UnlockWriters() override;
    bool IsRemote() override;

  private:
    Handle handle_;
    // False once Close has been called, whether or not it succeeded, so the destructor does not
    // close the handle a second time. The other methods do not look at it: nothing may be called
    // after Close.
    bool open_ = true;
};

}  // namespace

#ifdef _WIN32

std::unique_ptr<TableFile> OsFileSystem::Open(const Path& path, TableFile::Mode mode) {
    using Mode = TableFile::Mode;
    const DWORD access = mode == Mode::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Other handles may read, write, rename or delete the file while this one is open; writers
    // keep out of each other's way through LockWriters, not through the sharing mode.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // kCreate empties a file that is already there, kCreateNew fails on one, and the two remaining
    // modes need the file to exist.
    const DWORD disposition = mode == Mode::kCreate      ? CREATE_ALWAYS
                              : mode == Mode::kCreateNew ? CREATE_NEW
                                                         : OPEN_EXISTING;
    HANDLE handle = CreateFileW(path.c_str(), access, sharing, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<OsFile>(handle);
}

OsFile::~OsFile() {
    if (open_) CloseHandle(handle_);
}

// Reports the result of the close, which the destructor has no way to do. Call it once at most, as
// open_ is not tested here.
bool OsFile::Close() {
    open_ = false;
    return CloseHandle(handle_) != 0;
}

namespace {

// Splits a 64-bit offset into the two 32-bit halves Windows takes. For kWritersLockOffset, 1 <<
// 48, Offset is 0 and OffsetHigh is 0x10000.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

}  // namespace

// Returns the bytes read, fewer than `size` at the end of the file or on an error, without telling
// the two apart. TqdDBF::LoadRecord takes a short count as no record.
std::size_t OsFile::ReadAt(std::int64_t offset, void* data, std::size_t size) {
    if (offset < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
        // ReadFile counts in 32 bits, so a larger request goes in pieces of at most 1 GiB: 2.5 GiB
        // takes three reads, of 1, 1 and 0.5 GiB.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<char*>(data) + done, want, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

// All or nothing only in its answer: after false, the pieces written before the failure stay in
// the file. TqdDBF::TakeBackAppend cuts such bytes off again.
bool OsFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
    if (offset < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, want, &put, &at) || put == 0)
            return false;
        done += put;
    }
    return true;
}

std::optional<std::int64_t> OsFile::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return std::nullopt;
    return size.QuadPart;
}

// Sets the end of the file to `size`, so a size beyond the present end makes the file longer. A
// negative size is refused before the system is asked.
bool OsFile::Truncate(std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return size >= 0 && SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end);
}

std::optional<FileIdentity> OsFile::Identity() {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_, &info)) return std::nullopt;
    // Volume and file index together name the file itself, not its path, so two hard links to it
    // give the same identity. The index joins its halves: high 1 and low 2 make 0x100000002.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The identity can be had only through a handle here, so a file that cannot be opened for reading
// gives none. The handle is closed on return.
std::optional<FileIdentity> OsFileSystem::IdentityOf(const Path& path) {
    const auto file = Open(path, TableFile::Mode::kRead);
    return file ? file->Identity() : std::nullopt;
}

bool OsFile::Sync() {
    return FlushFileBuffers(handle_) != 0;
}

std::error_code OsFileSystem::Rename(const Path& from, const Path& to) {
    // A file held open cannot be replaced: one that another program reads a moment, or a
    // writer holds until it waits for its turn, is tried again for a while.
    constexpr int kTries = 1500;
    constexpr DWORD kPauseMs = 10;
    for (int tries = 1;; ++tries) {
        // Write-through: the call returns once the move is on the disk.
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        // Taken before any other call can overwrite the thread's last error.
        const DWORD error = GetLastError();
        // Only the two errors a file in use gives are worth another try; others return at once.
        // The last try returns its error without pausing, so the wait is 1499 pauses of 10 ms,
        // about 15 seconds.
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tries == kTries)
            return {static_cast<int>(error), std::system_category()};
        Sleep(kPauseMs);
    }
}

std::error_code OsFileSystem::SyncFile(const Path& path) {
    // FlushFileBuffers needs a handle open for writing.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Reads the error when called, so it must directly follow the call that failed.
    const auto lastError = [] {
        return std::error_code(static_cast<int>(GetLastError()), std::system_category());
    };
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    std::error_code error;
    if (!FlushFileBuffers(handle)) error = lastError();
    // The handle is closed even after a failed flush, but the flush's error is the one kept.
    if (!CloseHandle(handle) && !error) error = lastError();
    return error;
}

std::error_code OsFileSystem::SyncFolder(const Path&) {
    return {};  // the write-through move has done it
}

// Waits until the lock is free. Windows keeps other handles from reading or writing a locked byte,
// so the lock must lie outside the records; locking past the end does not lengthen the file.
bool OsFile::LockWriters() {
    OVERLAPPED at = At(kWritersLockOffset);
    return LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

bool OsFile::TryLockWriters() {
    OVERLAPPED at = At(kWritersLockOffset);
    return LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
           0;
}

void OsFile::UnlockWriters() {
    // The range must be exactly the one that was locked, or Windows does not release it.
    OVERLAPPED at = At(kWritersLockOffset);
    UnlockFileEx(handle_, 0, 1, 0, &at);
}

bool OsFile::IsRemote() {
    wchar_t path[MAX_PATH + 8] = {};
    if (GetFinalPathNameByHandleW(handle_, path, MAX_PATH, FILE_NAME_NORMALIZED) == 0) return false;
    // \\?\UNC\server\share\... is a network path; \\?\C:\... is asked for its drive type.
    const std::wstring name(path);
    // Searching back from position 0 can match only at the start: a prefix test.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return true;
    wchar_t root[MAX_PATH + 8] = {};
    return GetVolumePathNameW(name.c_str(), root, MAX_PATH) && GetDriveTypeW(root) == DRIVE_REMOTE;
}

#else

std::unique_ptr<TableFile> OsFileSystem::Open(const Path& path, TableFile::Mode mode) {
    using Mode = TableFile::Mode;
    // The last branch is kCreateNew: O_EXCL makes the open fail when the path exists, so of two
    // programs creating the same file only one succeeds.
    const int flags = mode == Mode::kRead ? O_RDONLY
                      : mode == Mode::kReadWrite ? O_RDWR
                      : mode == Mode::kCreate ? O_RDWR | O_CREAT | O_TRUNC
                                              : O_RDWR | O_CREAT | O_EXCL;
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // keep the writers' lock alive after our own close. The umask still narrows 0666.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<OsFile>(fd);
}

OsFile::~OsFile() {
    if (open_) ::close(handle_);
}

bool OsFile::Close() {
    open_ = false;
    // After a failed close the descriptor is released all the same: never closed again.
    return ::close(handle_) == 0;
}

std::size_t OsFile::ReadAt(std::int64_t offset, void* data, std::size_t size) {
    if (offset < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(handle_, static_cast<char*>(data) + done, size - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        // A signal interrupted the call before any byte was moved: the same piece is asked for
        // again, as `done` is unchanged.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool OsFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
    if (offset < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(handle_, static_cast<const char*>(data) + done, size - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since a write that makes no progress would keep the loop
        // running for good.
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::int64_t> OsFile::Size() {
    struct stat status {};
    if (::fstat(handle_, &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

bool OsFile::Truncate(std::int64_t size) {
    // ftruncate also lengthens: a size beyond the end adds zero bytes.
    return size >= 0 && ::ftruncate(handle_, static_cast<off_t>(size)) == 0;
}

namespace {

// Call it right after the failure, before another system call changes errno.
std::error_code Errno() {
    return {errno, std::generic_category()};
}

// File systems that cannot flush a file or folder say so with EINVAL or ENOTSUP; there is
// nothing more to be done on them.
bool CannotFlush(int error) {
    return error == EINVAL || error == ENOTSUP;
}

// Opens the path only to flush it: on Linux fsync works on a read-only descriptor and covers what
// other handles wrote. `flags` is O_DIRECTORY for a folder, so that a plain file is refused.
std::error_code Flush(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return Errno();
    std::error_code error;
    if (::fsync(fd) != 0 && !CannotFlush(errno)) error = Errno();
    if (::close(fd) != 0 && !error) error = Errno();
    return error;
}

FileIdentity IdentityOfStatus(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// An open file description's lock (Linux): a second handle in this process contends for
// it as another process would, and closing some other handle of the file keeps it.
// `wait`: until the lock is free, else false at once when another handle holds it.
bool WritersLock(int handle, short type, bool wait = true) {
    // Zeroed throughout because the F_OFD commands reject a lock whose l_pid is not 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kWritersLockOffset);
    lock.l_len = 1;
    // A wait broken off by a signal starts again. The lock is advisory: it holds off only programs
    // that ask for it.
    while (::fcntl(handle, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

std::optional<FileIdentity> OsFile::Identity() {
    struct stat status {};
    if (::fstat(handle_, &status) != 0) return std::nullopt;
    return IdentityOfStatus(status);
}

// Needs no right to read the file, as it is not opened. Symbolic links are followed, so the
// identity is that of their target.
std::optional<FileIdentity> OsFileSystem::IdentityOf(const Path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return IdentityOfStatus(status);
}

bool OsFile::Sync() {
    // errno is looked at only when fsync has failed. A file system that cannot flush counts as
    // success, as in Flush.
    return ::fsync(handle_) == 0 || CannotFlush(errno);
}

// One try is enough, since POSIX replaces a file that others hold open; they keep the old one. The
// new name is sure to outlast a crash only after SyncFolder on its folder.
std::error_code OsFileSystem::Rename(const Path& from, const Path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}

std::error_code OsFileSystem::SyncFile(const Path& path) {
    return Flush(path, 0);
}

std::error_code OsFileSystem::SyncFolder(const Path& folder) {
    return Flush(folder, O_DIRECTORY);
}

// False on a file opened with kRead: a write lock needs a descriptor open for writing.
bool OsFile::LockWriters() {
    return WritersLock(handle_, F_WRLCK);
}

bool OsFile::TryLockWriters() {
    return WritersLock(handle_, F_WRLCK, false);
}

void OsFile::UnlockWriters() {
    WritersLock(handle_, F_UNLCK);
}

bool OsFile::IsRemote() {
    // File system magic numbers of statfs(2): NFS, SMB, CIFS, SMB2, and FUSE (sshfs and
    // other network mounts through FUSE).
    constexpr unsigned long kRemote[] = {0x6969, 0x517B, 0xFF534D42, 0xFE534D42, 0x65735546};
    struct statfs system {};
    // A file system that cannot be asked counts as local.
    if (::fstatfs(handle_, &system) != 0) return false;
    // Where f_type is a signed 32-bit value, 0xFF534D42 would be negative; both sides are compared
    // as unsigned.
    const auto type = static_cast<unsigned long>(system.f_type);
    for (const unsigned long remote : kRemote)
        if (type == remote) return true;
    return false;
}

#endif

// Links are followed, and whatever exists without being a folder counts as kFile. `error` is there
// to keep status from throwing; the answer comes from the status alone.
PathKind OsFileSystem::KindOf(const Path& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (fs::is_directory(status)) return PathKind::kFolder;
    return fs::exists(status) ? PathKind::kFile : PathKind::kNone;
}

// Unlike Rename it never replaces: an existing `to` is an error.
std::error_code OsFileSystem::Link(const Path& from, const Path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    return error;
}

std::error_code OsFileSystem::Remove(const Path& path) {
    std::error_code error;
    // fs::remove returns false without an error when nothing was there; callers get that as an
    // error, so success means this call removed something.
    if (!fs::remove(path, error) && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    return error;
}

std::error_code OsFileSystem::MakeFolder(const Path& path) {
    std::error_code error;
    // An existing folder is likewise no error to create_directory. Reporting file_exists tells the
    // caller that the folder is not one it made.
    if (!fs::create_directory(path, error) && !error)
        error = std::make_error_code(std::errc::file_exists);
    return error;
}

// Bare names without the folder, in no set order. A folder that cannot be read gives an empty
// list, and an error midway gives the names found so far.
std::vector<FileSystem::Path> OsFileSystem::List(const Path& folder) {
    std::vector<Path> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename());
    return names;
}

std::optional<FileSystem::Time> OsFileSystem::ModifiedAt(const Path& path) {
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    // On failure the library returns a time all the same, so the error must be tested first.
    if (error) return std::nullopt;
    return time;
}

std::error_code OsFileSystem::SetModifiedAt(const Path& path, Time time) {
    std::error_code error;
    fs::last_write_time(path, time, error);
    return error;
}

// Best effort: the caller is not told of a failure.
void OsFileSystem::CopyPermissions(const Path& from, const Path& to) {
    std::error_code ignored;
    fs::permissions(to, fs::status(from, ignored).permissions(), ignored);
}

}  // namespace vkm::dbf
