// Checking a table against its file: the records the file holds, and each index file
// against the records.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/DbfLayout.h"
#include "dbf/IndexFile.h"
#include "dbf/IndexList.h"
#include "dbf/TableFile.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {
namespace {

// Findings of one index past this many are summed up in one line.
constexpr std::size_t kMostFindings = 10;

std::string RecordNumber(std::int32_t recNo) {
    return "record " + std::to_string(std::int64_t{recNo} + 1);
}

}  // namespace

std::int64_t TqdDBF::RecordsHeld() {
    const auto size = tableFile_ ? tableFile_->Size() : std::nullopt;
    if (!size || *size < header_.HeaderLength()) return -1;
    const std::int64_t recordLength = std::max<std::int64_t>(header_.RecordLength(), 1);
    std::int64_t held =
        std::min<std::int64_t>((*size - header_.HeaderLength()) / recordLength, INT32_MAX);
    // A last "record" that starts with the end mark is the mark with stray bytes after it.
    std::uint8_t first = 0;
    if (held > 0 &&
        tableFile_->ReadAt(header_.RecordOffset(static_cast<std::int32_t>(held - 1)), &first, 1) ==
            1 &&
        first == layout::kEndOfFile)
        --held;
    return held;
}

std::vector<std::string> TqdDBF::CheckIndex(int Posit) {
    const FieldDescriptor& def = FieldDef(Posit);
    const std::string name = def.IndexFileName();
    const std::int64_t held = RecordsHeld();
    if (name.empty() || !fileIsOpen_ || held < 0) return {};
    const auto records = static_cast<std::int32_t>(std::min<std::int64_t>(held, RecordCount()));
    const IndexFile file(IndexPathOf(name), def.Length(), RecordCount());
    if (!file.Exists()) {
        if (records == 0) return {};
        return {"is missing"};
    }
    const auto entries = file.ReadAll();
    if (!entries)
        return {
            "cannot be read, or its size is no whole number of entries, or it lists a "
            "record past the count"};

    std::vector<std::string> keys(static_cast<std::size_t>(records));
    std::vector<bool> deleted(keys.size());
    ScanRecords(0, [&](std::int32_t r) {
        if (r >= records) return false;
        keys[static_cast<std::size_t>(r)] = FieldText(Posit);
        deleted[static_cast<std::size_t>(r)] = CurrentRecDeleted();
        return true;
    });

    std::vector<std::string> findings;
    const auto find = [&findings](std::string finding) {
        if (findings.size() <= kMostFindings) findings.push_back(std::move(finding));
    };
    std::vector<int> listed(keys.size(), 0);
    IndexList list(def.Req(), def.Length());
    bool unique = true;
    std::size_t added = 0;
    for (const IndexEntry& entry : *entries) {
        if (entry.recNo >= records) {
            find("lists " + RecordNumber(entry.recNo) + ", which the file does not hold");
            continue;
        }
        const auto at = static_cast<std::size_t>(entry.recNo);
        if (++listed[at] == 2) find("lists " + RecordNumber(entry.recNo) + " twice");
        if (entry.key != keys[at])
            find("lists " + RecordNumber(entry.recNo) + " under a key it does not have");
        unique = list.Add(entry, deleted[at]) && unique;
        ++added;
    }
    // A live record that took an equal key from a deleted one is no less a second entry.
    if (!unique || list.Size() < added) find("lists equal keys though its field is unique");
    const bool ordered =
        def.Sort() == TSortByIndex::dbfAscending || def.Sort() == TSortByIndex::dbfDescending;
    if (findings.empty() && ordered && list.Ordered(def.Sort(), {}) != *entries)
        find("is out of order");
    // A live record belongs in the index, unless a unique index holds its key already for
    // another live record.
    for (std::int32_t r = 0; r < records; ++r)
        if (listed[static_cast<std::size_t>(r)] == 0 && !deleted[static_cast<std::size_t>(r)] &&
            list.Add({r, keys[static_cast<std::size_t>(r)]}))
            find("does not list " + RecordNumber(r));
    if (findings.size() > kMostFindings) findings.back() = "and more";
    return findings;
}

}  // namespace vkm::dbf
