#include "dbf/TableFile.h"

#include <cstring>

#ifdef _WIN32
#include <share.h>
#endif

namespace vkm::dbf {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::unique_ptr<TableFile> TableFile::Open(const std::string& utf8Path, Mode mode) {
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    const char* access = mode == Mode::kCreate ? "w+b" : mode == Mode::kRead ? "rb" : "r+b";
#ifdef _WIN32
    const std::wstring wideAccess(access, access + std::strlen(access));
    std::FILE* file = _wfsopen(path.c_str(), wideAccess.c_str(), _SH_DENYNO);
#else
    std::FILE* file = std::fopen(path.c_str(), access);
#endif
    if (file == nullptr) return nullptr;
    // Unbuffered: every access goes straight to the file, so the header operations'
    // second opens see what was written here, and the other way round.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::unique_ptr<TableFile>(new TableFile(file));
}

TableFile::~TableFile() {
    std::fclose(file_);
}

bool TableFile::Seek(std::int64_t offset, int origin) {
    if (offset < 0 && origin == SEEK_SET) return false;
#ifdef _WIN32
    return _fseeki64(file_, offset, origin) == 0;
#else
    return fseeko(file_, static_cast<off_t>(offset), origin) == 0;
#endif
}

std::size_t TableFile::ReadAt(std::int64_t offset, void* data, std::size_t size) {
    if (!Seek(offset, SEEK_SET)) return 0;
    const std::size_t got = std::fread(data, 1, size, file_);
    std::clearerr(file_);
    return got;
}

bool TableFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
    if (!Seek(offset, SEEK_SET)) return false;
    const bool written = std::fwrite(data, 1, size, file_) == size;
    std::clearerr(file_);
    return written;
}

std::optional<std::int64_t> TableFile::Size() {
    if (!Seek(0, SEEK_END)) return std::nullopt;
#ifdef _WIN32
    const std::int64_t end = _ftelli64(file_);
#else
    const std::int64_t end = ftello(file_);
#endif
    if (end < 0) return std::nullopt;
    return end;
}

}  // namespace vkm::dbf
