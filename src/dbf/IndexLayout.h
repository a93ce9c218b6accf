#pragma once
// An index file's bytes, and the text form of an index list item, in one place.
// The file has no header: entries of kRecordNumberSize + L bytes, L the field's length.
#include <cstddef>
#include <cstdint>

namespace vkm::dbf::indexlayout {

// Entry: the record number (signed 32-bit little-endian, from 0), then the key, the
// field's text exactly as in the record, full width.
inline constexpr std::size_t kRecordNumber = 0;
inline constexpr std::size_t kRecordNumberSize = 4;
inline constexpr std::size_t kKey = 4;

constexpr std::size_t EntrySize(std::size_t keyLength) {
    return kRecordNumberSize + keyLength;
}

// List item, as OnAltSort sees it: kItemLead, the key, kItemSeparator, the record number
// in decimal digits.
inline constexpr char kItemLead = ' ';
inline constexpr char kItemSeparator = 0x01;

// Temporary beside an index file while it is rewritten: its name, a random part and this.
inline constexpr const char* kTemporaryExtension = ".$$$";

}  // namespace vkm::dbf::indexlayout
