#pragma once
// The memo store's bytes: a sequence of entries, each a 24-byte header followed at once
// by the stored file's bytes. Numbers are little-endian.
#include <cstddef>
#include <cstdint>

namespace vkm::dbf::memolayout {

inline constexpr const char* kExtension = ".DBT";  // the store beside the table

inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kId = 0;       // 4 bytes, signed: the caller's number
inline constexpr std::size_t kFileExt = 4;  // 3 bytes: extension, zero bytes after a short one
inline constexpr std::size_t kFileExtSize = 3;
inline constexpr std::size_t kState = 7;  // 1 byte
inline constexpr std::size_t kSize = 8;   // 4 bytes, signed: the stored file's length
inline constexpr std::size_t kTime = 16;  // 8 bytes: IEEE double, days since 30 Dec 1899
inline constexpr std::uint8_t kPresent = 1;
inline constexpr std::uint8_t kDeleted = 0;

// Stored files are copied in blocks of this size.
inline constexpr std::size_t kBlockSize = 1024;

}  // namespace vkm::dbf::memolayout
