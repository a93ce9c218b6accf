/*
 * Turns CSV text into rows of the table's own bytes and writes such rows into records. ReadRows
 * hands rows back only when every one has passed its checks, so a refused row leaves nothing to
 * append. The three append functions share FillFields, which puts one row into the record buffer,
 * and differ in how the records go in: one by one, as one filed batch, or as one plain batch. A
 * row marked deleted is first appended as a valid record; its record number then goes to
 * MarkDeleted.
 */
#include "Rows.h"

#include <algorithm>
#include <string_view>

#include "Csv.h"
#include "FieldValues.h"
#include "TableAccess.h"
#include "dbf/TableText.h"

namespace vkm::dbftool {

using dbf::text::UpperAscii;

namespace {

// The size test comes first, so that header[0] and the cells read in the loop exist: a table of 3
// fields needs exactly 4 cells. Names must stand in field order, and one that the table's code
// page cannot hold counts as a mismatch.
bool HeaderMatches(const CsvRow& header, const dbf::TqdDBF& table, int fieldCount,
                   const TextCodec& codec) {
    if (header.size() != static_cast<std::size_t>(fieldCount) + 1 ||
        UpperAscii(header[0]) != "DELETED")
        return false;
    for (int i = 1; i <= fieldCount; ++i) {
        const auto name = codec.FromUtf8(header[static_cast<std::size_t>(i)]);
        if (!name || UpperAscii(*name) != UpperAscii(table.FieldDef(i).Name())) return false;
    }
    return true;
}

std::string Expected(const dbf::TqdDBF& table, int fieldCount, const TextCodec& codec) {
    std::string header = "deleted";
    for (int i = 1; i <= fieldCount; ++i) header += "," + codec.ToUtf8(table.FieldDef(i).Name());
    return header;
}

// A short value for a type the table leaves unpadded (a date, a time) gets blanks after it
// here, so that no byte of the record before stays in the field.
std::string Padded(const dbf::FieldDescriptor& field, std::string value) {
    static constexpr std::string_view kPaddedByTable = "CLNFM";
    // A value is lengthened but never cut: in a field of length 8, a value of 3 bytes gets 5
    // blanks and an empty one gets 8, while a longer one passes unchanged.
    if (kPaddedByTable.find(field.Type()) == std::string_view::npos)
        value.resize(std::max<std::size_t>(value.size(), field.Length()), ' ');
    return value;
}

}  // namespace

// The first refusal ends the reading, so one reason is reported at a time. Input with a header and
// no data rows is accepted and gives an empty vector, which callers must tell apart from nullopt.
std::optional<std::vector<Row>> ReadRows(const std::string& csv, const dbf::TqdDBF& table,
                                         int fieldCount, const TextCodec& codec, Reports& reports) {
    std::string error;
    const auto parsed = ParseCsv(csv, error);
    if (!parsed) {
        reports.Error("standard input: " + error);
        return std::nullopt;
    }
    if (parsed->empty() || !HeaderMatches((*parsed)[0], table, fieldCount, codec)) {
        reports.Error("standard input: the first row must be " +
                      Expected(table, fieldCount, codec));
        return std::nullopt;
    }
    const auto width = static_cast<std::size_t>(fieldCount) + 1;
    std::vector<Row> rows;
    // Record 0 is the header, so r numbers the data rows from 1, as the messages do.
    for (std::size_t r = 1; r < parsed->size(); ++r) {
        const CsvRow& cells = (*parsed)[r];
        const std::string where = "standard input, record " + std::to_string(r);
        if (cells.size() != width) {
            reports.Error(where + ": " + std::to_string(cells.size()) + " columns instead of " +
                          std::to_string(width));
            return std::nullopt;
        }
        if (cells[0] != "" && cells[0] != "*") {
            reports.Error(where + ": the first column must be empty or *");
            return std::nullopt;
        }
        Row row{cells[0] == "*", {}};
        for (int i = 1; i <= fieldCount; ++i) {
            const dbf::FieldDescriptor& field = table.FieldDef(i);
            const std::string inField = where + ", field " + codec.ToUtf8(field.Name()) + ": ";
            const auto bytes = codec.FromUtf8(cells[static_cast<std::size_t>(i)]);
            if (!bytes) {
                reports.Error(inField + "the text has characters " +
                              std::string(codec.DisplayName()) + " cannot hold");
                return std::nullopt;
            }
            // The check sees the converted bytes, not the UTF-8 text, because a letter may take a
            // different number of bytes in the two.
            if (const std::string problem = ValueProblem(field, *bytes); !problem.empty()) {
                reports.Error(inField + problem);
                return std::nullopt;
            }
            // The value of field i lands at values[i - 1], still without the blanks that
            // FillFields adds.
            row.values.push_back(*bytes);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// Sets the fields of the record buffer to the values of `row`.
void FillFields(dbf::TqdDBF& table, const Row& row) {
    // Value 0 belongs to field 1. Fields beyond the last value are not touched and keep what the
    // buffer holds.
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        const dbf::FieldDescriptor& field = table.FieldDef(static_cast<int>(i + 1));
        table.SetField(field.Name(), Padded(field, row.values[i]));
    }
}

// Reports that row `row` (from 0) and those after it were not appended.
void CannotAppend(dbf::TqdDBF& table, std::size_t row, Reports& reports) {
    // The lock is looked at only after an append has failed, to give the likely reason before the
    // general message.
    if (table.IsLocked()) reports.Error(kLockedMessage);
    reports.Error("cannot append row " + std::to_string(row + 1) + " of the input");
}

}  // namespace

// Success is read from the OnAdded event. After a failure the rows before it stay appended, and
// the result tells how many they are.
Appended AppendRows(dbf::TqdDBF& table, const std::vector<Row>& rows, Reports& reports) {
    Appended appended;
    bool added = false;
    table.OnAdded = [&added](dbf::TqdDBF&) { added = true; };
    for (const Row& row : rows) {
        FillFields(table, row);
        // Without this reset, the success of the row before would hide a failure of this one.
        added = false;
        table.Append();
        if (!added) {
            CannotAppend(table, appended.rows, reports);
            break;
        }
        ++appended.rows;
        // The number is asked for after each row, since it cannot be counted up from the first
        // when another writer's records come between.
        appended.lastRecord = table.CurrentRec();
        if (row.deleted) appended.deleted.push_back(appended.lastRecord);
    }
    // The handler refers to the local `added`, so it must not outlive this call. A handler the
    // caller had set before is not put back.
    table.OnAdded = nullptr;
    return appended;
}

std::optional<Appended> AppendRowsFiled(dbf::TqdDBF& table, const std::vector<Row>& rows,
                                        Reports& reports) {
    const auto added =
        table.AppendFiled(static_cast<std::int32_t>(rows.size()), [&](std::int32_t r) {
            FillFields(table, rows[static_cast<std::size_t>(r)]);
            return true;
        });
    // Three outcomes are kept apart: no value means the caller must use AppendRows, false means
    // the batch failed with no row appended, true means that all rows are in.
    if (!added) return std::nullopt;
    Appended appended;
    if (!*added) {
        CannotAppend(table, 0, reports);
        return appended;
    }
    // The batch is taken to be the last records of the table: with 3 rows and a count of 13
    // afterwards, first is 10, the last record is 12, and a deleted row 1 is record 11.
    const std::int32_t first = table.RecordCount() - static_cast<std::int32_t>(rows.size());
    appended.rows = rows.size();
    appended.lastRecord = table.RecordCount() - 1;
    for (const std::int32_t r : DeletedRows(rows)) appended.deleted.push_back(first + r);
    return appended;
}

bool AppendAllRows(dbf::TqdDBF& table, const std::vector<Row>& rows, Reports& reports) {
    const auto fill = [&](std::int32_t r) {
        FillFields(table, rows[static_cast<std::size_t>(r)]);
        return true;
    };
    // No rows is a success without calling the table.
    if (rows.empty() || table.AppendRecords(static_cast<std::int32_t>(rows.size()), fill))
        return true;
    reports.Error("cannot write the records");
    return false;
}

std::vector<std::int32_t> DeletedRows(const std::vector<Row>& rows) {
    std::vector<std::int32_t> deleted;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].deleted) deleted.push_back(static_cast<std::int32_t>(r));
    return deleted;
}

// Rows and records are shown counted from 1: with 3 rows of 5 appended and lastRecord 12, the text
// is "rows 1-3 of 5 were appended (the last as record 13), the others not".
std::string WhatWasAppended(const Appended& appended, std::size_t total) {
    if (appended.rows == 0) return "no row was appended";
    const std::string last = "the last as record " + std::to_string(appended.lastRecord + 1);
    if (appended.rows < total)
        return "rows 1-" + std::to_string(appended.rows) + " of " + std::to_string(total) +
               " were appended (" + last + "), the others not";
    return "all " + std::to_string(total) + " rows were appended (" + last + ")";
}

bool MarkDeleted(dbf::TqdDBF& table, const std::vector<std::int32_t>& recNos, Reports& reports) {
    // The count of records marked is also the index of the first one that was not: 2 marked of 4,
    // 7, 9 points at 9, reported as record 10.
    const std::size_t marked = table.DeleteRecords(recNos);
    if (marked == recNos.size()) return true;
    reports.Error("cannot mark record " + std::to_string(recNos[marked] + 1) + " deleted");
    return false;
}

}  // namespace vkm::dbftool
