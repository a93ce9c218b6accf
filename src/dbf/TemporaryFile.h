#pragma once
// A new file beside one being rewritten, to be put in its place when complete. Its name is
// the file's with a random part and kTemporaryExtension, and it is made only when no file
// has that name yet: two writers, or two files of one base name, never share one.
#include <filesystem>
#include <memory>
#include <optional>

#include "dbf/TableFile.h"

namespace vkm::dbf {

struct TemporaryFile {
    std::filesystem::path path;
    std::unique_ptr<TableFile> file;  // open for writing
};

// nullopt when no such file can be made beside `target`.
std::optional<TemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target);

}  // namespace vkm::dbf
