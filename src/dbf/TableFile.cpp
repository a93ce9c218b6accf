/*
 * Reaches table files through operating system handles, with a Windows and a POSIX implementation
 * chosen at compile time. Open turns a UTF-8 path into a handle that the object owns; reads and
 * writes then pass their own offset and loop until the whole amount is moved or the system stops
 * them. Writers take turns by locking a single byte far past the data, and a file's identity tells
 * whether a path still names the file a handle reaches. The open_ flag passes the duty of closing
 * between Close and the destructor, so the handle is released once.
 */
#include "dbf/TableFile.h"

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

// The bytes go through a u8string because path reads that type as UTF-8; a plain std::string would
// be taken in the native narrow encoding, which on Windows is usually a code page.
std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

// The byte the writers' lock covers: 256 TiB, past the end of any table (at most about
// 128 TiB of records) on every file system that can hold one.
constexpr std::int64_t kWritersLockOffset = std::int64_t{1} << 48;

}  // namespace

#ifdef _WIN32

std::unique_ptr<TableFile> TableFile::Open(const std::string& utf8Path, Mode mode) {
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    const DWORD access = mode == Mode::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Sharing deletion as well lets the file be renamed or removed while this handle is open.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD disposition = mode == Mode::kCreate      ? CREATE_ALWAYS
                              : mode == Mode::kCreateNew ? CREATE_NEW
                                                         : OPEN_EXISTING;
    HANDLE handle = CreateFileW(path.c_str(), access, sharing, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<TableFile>(new TableFile(handle));
}

TableFile::~TableFile() {
    // After Close the handle value may already belong to another object, so it must not be closed
    // again here.
    if (open_) CloseHandle(handle_);
}

bool TableFile::Close() {
    // Cleared before the call, so that the destructor leaves the handle alone even when this close
    // fails.
    open_ = false;
    return CloseHandle(handle_) != 0;
}

namespace {

// Splits a 64-bit offset into the two halves Windows takes: 2^48 becomes Offset 0 and OffsetHigh
// 65536.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

}  // namespace

std::size_t TableFile::ReadAt(std::int64_t offset, void* data, std::size_t size) {
    if (offset < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
        // ReadFile counts in 32 bits, so a request goes out in pieces of at most 1 GiB; 2.5 GiB
        // takes at least three rounds.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        // The end of the file and an error both end the loop; the caller sees only that fewer
        // bytes came than it asked for.
        if (!ReadFile(handle_, static_cast<char*>(data) + done, want, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

bool TableFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
    if (offset < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD put = 0;
        // Zero bytes written counts as a failure, as the loop would otherwise never end. Pieces
        // written before it stay in the file.
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, want, &put, &at) || put == 0)
            return false;
        done += put;
    }
    return true;
}

std::optional<std::int64_t> TableFile::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return std::nullopt;
    return size.QuadPart;
}

bool TableFile::Truncate(std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    // Sets the end through the handle's information, since SetEndOfFile would need the file
    // pointer moved there first.
    end.EndOfFile.QuadPart = size;
    return size >= 0 && SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end);
}

std::optional<FileIdentity> TableFile::Identity() {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_, &info)) return std::nullopt;
    // The file index comes in two halves: high 1 and low 2 make 0x100000002.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> TableFile::IdentityOf(const std::string& utf8Path) {
    // Windows gives the identity through a handle, so a file that cannot be opened for reading has
    // none here. The handle closes on return.
    const auto file = Open(utf8Path, Mode::kRead);
    return file ? file->Identity() : std::nullopt;
}

bool TableFile::LockWriters() {
    OVERLAPPED at = At(kWritersLockOffset);
    // Without the fail-immediately flag this call waits until the other holder lets go. A range
    // past the end of the file may be locked and does not lengthen it.
    return LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

void TableFile::UnlockWriters() {
    // Must name the same offset and length as LockWriters, or the unlock finds no such range.
    OVERLAPPED at = At(kWritersLockOffset);
    UnlockFileEx(handle_, 0, 1, 0, &at);
}

bool TableFile::IsRemote() {
    wchar_t path[MAX_PATH + 8] = {};
    // A path that cannot be determined counts as local.
    if (GetFinalPathNameByHandleW(handle_, path, MAX_PATH, FILE_NAME_NORMALIZED) == 0) return false;
    // \\?\UNC\server\share\... is a network path; \\?\C:\... is asked for its drive type.
    const std::wstring name(path);
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return true;
    wchar_t root[MAX_PATH + 8] = {};
    // GetDriveTypeW wants a root directory, so the volume's mount point is looked up first.
    return GetVolumePathNameW(name.c_str(), root, MAX_PATH) && GetDriveTypeW(root) == DRIVE_REMOTE;
}

#else

std::unique_ptr<TableFile> TableFile::Open(const std::string& utf8Path, Mode mode) {
    const int flags = mode == Mode::kRead        ? O_RDONLY
                      : mode == Mode::kReadWrite ? O_RDWR
                      : mode == Mode::kCreate    ? O_RDWR | O_CREAT | O_TRUNC
                                                 : O_RDWR | O_CREAT | O_EXCL;
    // O_CLOEXEC keeps the descriptor out of programs started by exec; an inherited copy would
    // share the open file description and so keep its writers' lock alive.
    const int fd = ::open(PathFromUtf8(utf8Path).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::unique_ptr<TableFile>(new TableFile(fd));
}

TableFile::~TableFile() {
    if (open_) ::close(handle_);
}

bool TableFile::Close() {
    open_ = false;
    // After a failed close the descriptor is released all the same: never closed again.
    return ::close(handle_) == 0;
}

std::size_t TableFile::ReadAt(std::int64_t offset, void* data, std::size_t size) {
    if (offset < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(handle_, static_cast<char*>(data) + done, size - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        // A signal came before any byte was read: the same offset is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool TableFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
    if (offset < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(handle_, static_cast<const char*>(data) + done, size - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        // Zero is refused along with errors, so that the loop cannot spin without progress.
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::int64_t> TableFile::Size() {
    struct stat status {};
    if (::fstat(handle_, &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

bool TableFile::Truncate(std::int64_t size) {
    // A size past the present end lengthens the file with zero bytes.
    return size >= 0 && ::ftruncate(handle_, static_cast<off_t>(size)) == 0;
}

namespace {

FileIdentity IdentityOfStatus(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// An open file description's lock (Linux): a second handle in this process contends for
// it as another process would, and closing some other handle of the file keeps it.
bool WritersLock(int handle, short type) {
    // Zeroed as a whole because the kernel refuses an open file description lock whose l_pid is
    // not 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kWritersLockOffset);
    lock.l_len = 1;
    // F_OFD_SETLKW waits for the holder; a signal only interrupts the wait, which is then taken up
    // again.
    while (::fcntl(handle, F_OFD_SETLKW, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

std::optional<FileIdentity> TableFile::Identity() {
    struct stat status {};
    if (::fstat(handle_, &status) != 0) return std::nullopt;
    return IdentityOfStatus(status);
}

std::optional<FileIdentity> TableFile::IdentityOf(const std::string& utf8Path) {
    struct stat status {};
    // Follows symbolic links as open does, so a link gives the identity of its target. The file
    // need not be readable.
    if (::stat(PathFromUtf8(utf8Path).c_str(), &status) != 0) return std::nullopt;
    return IdentityOfStatus(status);
}

bool TableFile::LockWriters() {
    return WritersLock(handle_, F_WRLCK);
}

void TableFile::UnlockWriters() {
    WritersLock(handle_, F_UNLCK);
}

bool TableFile::IsRemote() {
    // File system magic numbers of statfs(2): NFS, SMB, CIFS, SMB2, and FUSE (sshfs and
    // other network mounts through FUSE).
    constexpr unsigned long kRemote[] = {0x6969, 0x517B, 0xFF534D42, 0xFE534D42, 0x65735546};
    struct statfs system {};
    // A file system that cannot be queried counts as local.
    if (::fstatfs(handle_, &system) != 0) return false;
    const auto type = static_cast<unsigned long>(system.f_type);
    for (const unsigned long remote : kRemote)
        if (type == remote) return true;
    return false;
}

#endif

}  // namespace vkm::dbf
