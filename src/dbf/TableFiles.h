#pragma once
// Paths and file operations beside the engine's tables.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace vkm::dbf {

// A file name as the component takes it (UTF-8) made into a path, and back.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& Path);

// Puts the finished file From in place of To by renaming it, durably: From's bytes reach
// the disk before the rename and the folder's entry after it, so that a crash leaves the
// old file or the whole new one. False with Error set when the rename or a flush fails;
// after a failed flush of the folder the new file is in place all the same.
bool ReplaceDurably(const std::filesystem::path& From, const std::filesystem::path& To,
                    std::error_code& Error);

// Files as the engine reaches them, for the tools that work beside its tables: the
// operating system's, or those a test keeps in memory in their place.
enum class PathKind : std::uint8_t { kNone, kFile, kFolder };
PathKind KindOfPath(const std::filesystem::path& Path);
std::optional<std::int64_t> FileSizeOf(const std::filesystem::path& Path);
// Up to `Size` bytes of the file from `Offset`; fewer at its end, none when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& Path, std::int64_t Offset, std::size_t Size);
// Copies the file From to To, which must not exist yet (file_exists otherwise); the copy
// is on the disk when this returns true.
bool CopyToNewFile(const std::filesystem::path& From, const std::filesystem::path& To,
                   std::error_code& Error);
bool MakeFolder(const std::filesystem::path& Path, std::error_code& Error);
// A second name To for the file From, where the file system has hard links; To must not
// exist yet.
bool LinkFile(const std::filesystem::path& From, const std::filesystem::path& To,
              std::error_code& Error);
// Renames From to To, replacing a file of that name.
bool RenamePath(const std::filesystem::path& From, const std::filesystem::path& To,
                std::error_code& Error);
// Removes a file, or a folder with everything in it; quietly, whatever remains.
void RemovePath(const std::filesystem::path& Path);
// To gets the access rights of From where the file system keeps them.
void CopyPermissions(const std::filesystem::path& From, const std::filesystem::path& To);

}  // namespace vkm::dbf
