#pragma once
// Records given as CSV (UTF-8): a first row of "deleted" and the field names, then one
// row per record whose first column is empty, or * for a deleted record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Reports.h"
#include "TextCodec.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

struct Row {
    bool deleted = false;
    std::vector<std::string> values;  // the table's bytes, in field order
};

// The data rows of `csv` for fields 1..fieldCount of `table`, each value checked against
// its field; nullopt with the reason reported when any row is refused.
std::optional<std::vector<Row>> ReadRows(const std::string& csv, const dbf::TqdDBF& table,
                                         int fieldCount, const TextCodec& codec, Reports& reports);

// Appends `rows` to the open table, all as valid records, and gives the numbers of those
// to be marked deleted (see MarkDeleted); nullopt with the reason reported when one
// cannot be written.
std::optional<std::vector<std::int32_t>> AppendRows(dbf::TqdDBF& table,
                                                    const std::vector<Row>& rows, Reports& reports);

// Marks records `recNos` deleted (which takes them out of the index files too); false
// with the reason reported when one cannot be.
bool MarkDeleted(dbf::TqdDBF& table, const std::vector<std::int32_t>& recNos, Reports& reports);

}  // namespace vkm::dbftool
