// append, delete, undelete and unlock: they change the table in place, record by record,
// under the table's lock flag like every writer of it.
#include <istream>
#include <iterator>

#include "Commands.h"
#include "Reports.h"
#include "Rows.h"
#include "TableAccess.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// Loads record `recNo` of the open table for a change; false with the reason reported.
bool LoadForChange(dbf::TqdDBF& table, std::int32_t recNo, const std::string& number,
                   Reports& reports) {
    if (recNo >= table.RecordCount() || !LoadRecord(table, recNo)) {
        reports.Error("no record " + number + " (the table has " +
                      std::to_string(table.RecordCount()) + ")");
        return false;
    }
    return true;
}

// What a record write answered, as the exit code; a failure is reported with what was
// written.
int Outcome(std::uint8_t code, const std::string& number, Reports& reports) {
    // Without a reason reported, a write refused as "locked" met the lock flag.
    if (code == dbf::kTableLocked && !reports.Failed()) reports.Error(kLockedMessage);
    if (code != dbf::kRecordWritten)
        reports.Error("record " + number + " was not changed");
    else if (reports.Failed())
        reports.Error("record " + number +
                      " was written; where an index file above was not updated, vkm-dbf "
                      "reindex mends it");
    return reports.Failed() ? kExitFailed : kExitOk;
}

// Sets or clears the deletion mark of one record.
int Mark(const std::string& file, const std::string& number, bool deleted, const Streams& io) {
    const auto recNo = RecordIndex(number);
    if (!recNo) {
        io.err << "vkm-dbf: " << file << ": " << number << " is no record number (from 1)\n";
        return kExitUsage;
    }
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!OpenToWrite(file, table, reports) || !LoadForChange(table, *recNo, number, reports))
        return kExitFailed;
    // An undeleted record goes back into the indexes; a deleted one leaves them either way.
    table.SetStoreByIndex(true);
    const std::uint8_t code = deleted ? table.Delete(*recNo) : table.Post(*recNo);
    table.Close();  // what closing says counts too
    return Outcome(code, number, reports);
}

}  // namespace

int Append(const std::string& file, const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!OpenToWrite(file, table, reports)) return kExitFailed;
    const std::string csv{std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>()};
    const auto rows = ReadRows(csv, table, table.FieldCount(), *options.codec, reports);
    if (!rows) return kExitFailed;
    table.SetStoreByIndex(true);
    // Several rows are filed in each index at once where that files them as one by one.
    auto filed = rows->size() > 1 ? AppendRowsFiled(table, *rows, reports) : std::nullopt;
    const Appended appended = filed ? std::move(*filed) : AppendRows(table, *rows, reports);
    if (appended.rows == rows->size()) MarkDeleted(table, appended.deleted, reports);
    table.Close();  // what closing says counts too
    if (!reports.Failed()) return kExitOk;
    std::string written = WhatWasAppended(appended, rows->size());
    if (appended.rows > 0 && HasIndexes(table))
        written += "; where an index file above was not updated, vkm-dbf reindex mends it";
    reports.Error(written);
    return kExitFailed;
}

int Delete(const std::string& file, const std::string& recordNumber, const Options&,
           const Streams& io) {
    return Mark(file, recordNumber, true, io);
}

int Undelete(const std::string& file, const std::string& recordNumber, const Options&,
             const Streams& io) {
    return Mark(file, recordNumber, false, io);
}

int Unlock(const std::string& file, const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    {
        TableToRead reading(reports);
        if (!reading.Open(file)) return kExitFailed;
        if (!reading.Table().Header().LockFlag()) {
            io.out << "the table is not locked\n";
            return kExitOk;
        }
    }
    if (!options.confirmed) {
        reports.Error(
            "the table is locked; if no program is writing it, clear the flag with "
            "vkm-dbf unlock --yes FILE");
        return kExitUsage;
    }
    dbf::TqdDBF table;
    reports.Attach(table);
    table.SetFileName(file);
    table.Unlock();
    if (!reports.Failed() && table.IsLocked()) reports.Error("the lock flag stays set");
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace vkm::dbftool
