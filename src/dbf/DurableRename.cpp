// Putting a finished file in place by rename so that a crash or power loss right after
// leaves either the old file or the whole new one: the new file's bytes reach the disk
// before the rename, and the folder's new entry after it.
#include <filesystem>
#include <system_error>

#include "dbf/TqdDBF.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vkm::dbf {
namespace {

#ifdef _WIN32

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

std::error_code FlushToDisk(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    std::error_code error;
    if (!FlushFileBuffers(handle)) error = LastError();
    if (!CloseHandle(handle) && !error) error = LastError();
    return error;
}

std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Write-through: the call returns once the move is on the disk.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return LastError();
}

std::error_code FlushFolder(const std::filesystem::path&) {
    return {};  // the write-through move has done it
}

#else

std::error_code Errno() {
    return {errno, std::generic_category()};
}

// File systems that cannot flush a file or folder say so with EINVAL or ENOTSUP; there is
// nothing more to be done on them.
bool CannotFlush(int error) {
    return error == EINVAL || error == ENOTSUP;
}

std::error_code Flush(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return Errno();
    std::error_code error;
    if (::fsync(fd) != 0 && !CannotFlush(errno)) error = Errno();
    if (::close(fd) != 0 && !error) error = Errno();
    return error;
}

std::error_code FlushToDisk(const std::filesystem::path& path) {
    return Flush(path, 0);
}

std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

std::error_code FlushFolder(const std::filesystem::path& file) {
    const auto folder = file.has_parent_path() ? file.parent_path() : ".";
    return Flush(folder, O_DIRECTORY);
}

#endif

}  // namespace

bool ReplaceDurably(const std::filesystem::path& From, const std::filesystem::path& To,
                    std::error_code& Error) {
    Error = FlushToDisk(From);
    if (!Error) Error = Rename(From, To);
    if (!Error) Error = FlushFolder(To);
    return !Error;
}

}  // namespace vkm::dbf
