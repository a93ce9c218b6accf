// The header and descriptor accessors, and the local date the header is stamped with.
#include <algorithm>
#include <ctime>

#include "dbf/DbfLayout.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

TableDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // Microsoft's function takes the result first, the POSIX one takes it second. Both fill the
    // caller's own tm, where std::localtime would use a shared buffer.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2 and is kept as
    // 24 and 3.
    return {static_cast<std::uint8_t>((local.tm_year + 1900) % 100),
            static_cast<std::uint8_t>(local.tm_mon + 1), static_cast<std::uint8_t>(local.tm_mday)};
}

std::uint8_t TableHeader::Version() const {
    return bytes[layout::kVersion];
}

TableDate TableHeader::Date() const {
    return {bytes[layout::kYear], bytes[layout::kMonth], bytes[layout::kDay]};
}

std::int32_t TableHeader::RecordCount() const {
    return layout::GetI32(&bytes[layout::kRecordCount]);
}

std::uint16_t TableHeader::HeaderLength() const {
    return layout::GetU16(&bytes[layout::kHeaderLength]);
}

std::uint16_t TableHeader::RecordLength() const {
    return layout::GetU16(&bytes[layout::kRecordLength]);
}

std::int64_t TableHeader::RecordOffset(std::int32_t recNo) const {
    // With a header of 97 bytes and records of 21, record 2 starts at 97 + 2 * 21 = 139.
    return HeaderLength() + static_cast<std::int64_t>(recNo) * RecordLength();
}

bool TableHeader::LockFlag() const {
    // A byte with some other value than kLocked reads as not locked.
    return bytes[layout::kLockFlag] == layout::kLocked;
}

std::uint8_t TableHeader::MdxFlag() const {
    return bytes[layout::kMdxFlag];
}

void TableHeader::SetDate(TableDate date) {
    bytes[layout::kYear] = date.year;
    bytes[layout::kMonth] = date.month;
    bytes[layout::kDay] = date.day;
}

void TableHeader::SetRecordCount(std::int32_t count) {
    layout::PutI32(&bytes[layout::kRecordCount], count);
}

std::string FieldDescriptor::Name() const {
    return std::string(NameView());
}

// The view points into bytes, so it holds only while this descriptor lives unchanged.
std::string_view FieldDescriptor::NameView() const {
    const std::string_view stored(reinterpret_cast<const char*>(&bytes[layout::kFieldName]),
                                  layout::kNameSize);
    // Without a zero byte, find gives npos and substr keeps the full width.
    return text::TrimmedView(stored.substr(0, stored.find('\0')));
}

char FieldDescriptor::Type() const {
    return static_cast<char>(bytes[layout::kFieldType]);
}

std::uint8_t FieldDescriptor::Length() const {
    return bytes[layout::kFieldLength];
}

std::uint8_t FieldDescriptor::Places() const {
    return bytes[layout::kFieldPlaces];
}

TFieldReq FieldDescriptor::Req() const {
    // The stored byte is not range-checked: the result may equal none of the enumerators.
    return static_cast<TFieldReq>(bytes[layout::kFieldReq]);
}

TSortByIndex FieldDescriptor::Sort() const {
    return static_cast<TSortByIndex>(bytes[layout::kFieldSort]);
}

// Asks IndexFileName, so that both agree on when a field has an index.
bool FieldDescriptor::HasIndex() const {
    return !IndexFileName().empty();
}

std::string FieldDescriptor::IdxName() const {
    if (!HasIndex()) return {};
    const auto* first = &bytes[layout::kIdxName];
    return std::string(first, first + layout::kNameSize);
}

// The stored name up to its first zero byte: base, ".", extension, trimmed as a whole.
std::string FieldDescriptor::IndexFileName() const {
    std::string name;
    for (std::size_t i = 0; i < layout::kNameSize && bytes[layout::kIdxName + i] != 0; ++i)
        name += static_cast<char>(bytes[layout::kIdxName + i]);
    // Leaves before the dot is added; otherwise a blank name would come out as ".".
    if (text::Trim(name).empty()) return {};
    // substr throws when it starts past the end, so a short name is split at its own length:
    // "DATA" gives "DATA.", while "    DATAIX " gives "DATA.IX".
    const std::size_t baseSize = std::min(name.size(), layout::kIdxBaseSize);
    return text::Trim(name.substr(0, baseSize) + "." + name.substr(baseSize));
}

}  // namespace vkm::dbf
