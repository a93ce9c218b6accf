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

// What AppendRows did: the rows appended, from the first on, and the records of those to
// be marked deleted.
struct Appended {
    std::size_t rows = 0;
    std::int32_t lastRecord = -1;  // the record the last row appended became
    std::vector<std::int32_t> deleted;
};

// Appends `rows` to the open table, all as valid records, stopping at the first that
// cannot be appended (reported). Another writer's records may come between them.
Appended AppendRows(dbf::TqdDBF& table, const std::vector<Row>& rows, Reports& reports);

// Appends `rows` to the open table as AppendRows does, each index file rewritten once for
// all of them, in one writer's turn: all rows or none (reported). nullopt, with nothing
// written, where AppendRows must append them one by one to file them as it does.
std::optional<Appended> AppendRowsFiled(dbf::TqdDBF& table, const std::vector<Row>& rows,
                                        Reports& reports);

// Appends `rows` to the open table, which no other program writes, all at once as valid
// records (AppendRecords); false with the reason reported when none could be.
bool AppendAllRows(dbf::TqdDBF& table, const std::vector<Row>& rows, Reports& reports);

// The numbers (from 0) of the rows marked deleted.
std::vector<std::int32_t> DeletedRows(const std::vector<Row>& rows);

// What was appended of `total` rows, for a message after a failure.
std::string WhatWasAppended(const Appended& appended, std::size_t total);

// Marks records `recNos` deleted (which takes them out of the index files too); false
// with the reason reported when one cannot be.
bool MarkDeleted(dbf::TqdDBF& table, const std::vector<std::int32_t>& recNos, Reports& reports);

}  // namespace vkm::dbftool
