#pragma once
// A binary file addressed by byte offset, closed when the object goes. Opened so that
// the same process and others can open it again for reading and writing meanwhile.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dbf/TqdDBF.h"

namespace vkm::dbf {

class TableFile {
  public:
    enum class Mode { kRead, kReadWrite, kCreate };
    // nullptr when the file cannot be opened (kRead, kReadWrite) or created (kCreate,
    // replaces).
    static std::unique_ptr<TableFile> Open(const std::string& utf8Path, Mode mode);

    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Bytes read: fewer than `size` at the end of the file or on an error.
    std::size_t ReadAt(std::int64_t offset, void* data, std::size_t size);
    bool WriteAt(std::int64_t offset, const void* data, std::size_t size);
    std::optional<std::int64_t> Size();

  private:
    explicit TableFile(std::FILE* file) : file_(file) {}
    bool Seek(std::int64_t offset, int origin);

    std::FILE* file_;
};

}  // namespace vkm::dbf
