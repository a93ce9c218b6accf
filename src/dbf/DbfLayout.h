#pragma once
// The table file's bytes: header, field descriptors, marks and limits, all in one place.
// Every number in the file is little-endian, whatever the platform.
#include <cstddef>
#include <cstdint>

#include "dbf/TableHeader.h"  // kEndOfFile and the record marks, which the tools see too

namespace vkm::dbf::layout {

// File: header, descriptors, kEndOfDescriptors, records, kEndOfFile.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::uint8_t kEndOfDescriptors = 0x0D;

// Header offsets.
inline constexpr std::size_t kVersion = 0;        // 1 byte, written as kVersionWritten
inline constexpr std::size_t kYear = 1;           // 1 byte, year modulo 100
inline constexpr std::size_t kMonth = 2;          // 1 byte
inline constexpr std::size_t kDay = 3;            // 1 byte
inline constexpr std::size_t kRecordCount = 4;    // 4 bytes, signed
inline constexpr std::size_t kHeaderLength = 8;   // 2 bytes: offset of the first record
inline constexpr std::size_t kRecordLength = 10;  // 2 bytes: deletion flag + fields
inline constexpr std::size_t kLockFlag = 14;      // 1 byte: 1 while a writer holds the table
inline constexpr std::size_t kMdxFlag = 28;       // 1 byte
// Bytes the component computes or uses itself; the others (version, code-page mark at 29,
// reserved) keep what a table has.
constexpr bool UsedHeaderByte(std::size_t offset) {
    return (offset >= kYear && offset < kRecordLength + 2) || offset == kLockFlag ||
           offset == kMdxFlag;
}
inline constexpr std::uint8_t kVersionWritten = 3;
inline constexpr std::uint8_t kLocked = 1;

// Descriptor offsets.
inline constexpr std::size_t kFieldName = 0;  // 11 bytes, upper case, zero padded
inline constexpr std::size_t kNameSize = 11;
inline constexpr std::size_t kFieldType = 11;    // 1 byte: C D F L M N T
inline constexpr std::size_t kFieldLength = 16;  // 1 byte
inline constexpr std::size_t kFieldPlaces = 17;  // 1 byte
inline constexpr std::size_t kFieldReq = 18;     // 1 byte: TFieldReq
inline constexpr std::size_t kFieldSort = 19;    // 1 byte: TSortByIndex
inline constexpr std::size_t kIdxName = 21;      // 11 bytes: base (8, right-aligned) + ext (3)
inline constexpr std::size_t kIdxBaseSize = 8;
inline constexpr std::size_t kIdxExtSize = 3;

// Limits.
inline constexpr int kMaxFields = 128;
inline constexpr std::uint32_t kMaxHeaderLength = 65535;
inline constexpr std::uint32_t kMaxRecordLength = 65535;

// Header length of a table with `fieldCount` descriptors: header, descriptors, 0x0D.
constexpr std::uint32_t HeaderLengthFor(std::uint32_t fieldCount) {
    return static_cast<std::uint32_t>(kDescriptorSize) * fieldCount + kHeaderSize + 1;
}

// Offset of descriptor `index`, counted from 0.
constexpr std::int64_t DescriptorOffset(int index) {
    return static_cast<std::int64_t>(kHeaderSize +
                                     kDescriptorSize * static_cast<std::size_t>(index));
}

inline std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t GetI32(const std::uint8_t* p) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutI32(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace vkm::dbf::layout
