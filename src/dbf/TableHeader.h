#pragma once
// A table file's header and field descriptors as the engine reads and writes them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vkm::dbf {

// Whether a field's index refuses or accepts equal keys.
enum class TFieldReq : std::uint8_t { dbfUnique, dbfDuplicates };
// The order in which a field's index file is written.
enum class TSortByIndex : std::uint8_t { dbfAscending, dbfDescending, dbfAlternative };

namespace layout {
// The byte after a table file's last record.
inline constexpr std::uint8_t kEndOfFile = 0x1A;
// A record's byte 0: live, or marked deleted.
inline constexpr char kValidRecord = 0x20;
inline constexpr char kDeletedRecord = 0x2A;
}  // namespace layout

// A date as the header keeps it: year modulo 100, month 1-12, day 1-31.
struct TableDate {
    std::uint8_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool operator==(const TableDate&) const = default;
};
TableDate LocalToday();

// The 32-byte table header as read from or written to the file.
struct TableHeader {
    std::array<std::uint8_t, 32> bytes{};

    std::uint8_t Version() const;
    TableDate Date() const;
    std::int32_t RecordCount() const;
    std::uint16_t HeaderLength() const;  // offset of the first record
    std::uint16_t RecordLength() const;  // deletion flag + fields
    // File offset of record `recNo` (from 0), in 64 bits so no record number overflows it.
    std::int64_t RecordOffset(std::int32_t recNo) const;
    bool LockFlag() const;
    std::uint8_t MdxFlag() const;

    void SetDate(TableDate date);
    void SetRecordCount(std::int32_t count);
};

// One 32-byte field descriptor.
struct FieldDescriptor {
    std::array<std::uint8_t, 32> bytes{};

    std::string Name() const;           // up to the first zero byte, trimmed
    std::string_view NameView() const;  // the same, without a copy
    char Type() const;
    std::uint8_t Length() const;
    std::uint8_t Places() const;
    TFieldReq Req() const;
    TSortByIndex Sort() const;
    bool HasIndex() const;        // an IDX name is stored and not all blanks
    std::string IdxName() const;  // the 11 stored characters, empty without an index
    // The index file's name in the table's folder, e.g. DATA.IX; empty without an index.
    std::string IndexFileName() const;
};

}  // namespace vkm::dbf
