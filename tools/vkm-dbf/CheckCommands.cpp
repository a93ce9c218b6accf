// check and repair: the record count against the records the file holds, the end mark,
// the lock flag and each index file against the table; repair mends what check finds
// damaged, after keeping a copy of the old file beside it.
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "Commands.h"
#include "MemoStoreCheck.h"
#include "Printable.h"
#include "Reports.h"
#include "ScratchFile.h"
#include "TableAccess.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// One line of the report: what was looked at, and what was found.
void Line(std::ostream& out, const std::string& what, const std::string& found) {
    out << std::left << std::setw(16) << what << found << '\n';
}

// What follows the last whole record: empty when it is the end mark alone.
std::string EndMarkProblem(dbf::TqdDBF& table, const std::string& file, std::int64_t held) {
    const dbf::TableHeader& header = table.Header();
    // The offset just past the last whole record. With a 97-byte header, 20-byte records and 3
    // held, it is 97 + 60 = 157, so a file of exactly 157 bytes lacks the mark and one of 158 must
    // have it as its last byte.
    const std::int64_t end = header.HeaderLength() + held * header.RecordLength();
    const auto path = dbf::PathFromUtf8(file);
    const auto size = dbf::FileSizeOf(path);
    if (!size) return "the file's size cannot be read";
    if (*size == end) return "missing after the last record";
    if (*size == end + 1 && dbf::ReadFileBytes(path, end, 1) ==
                                std::string(1, static_cast<char>(dbf::layout::kEndOfFile)))
        return "";
    // Counts everything past the records, including an end mark followed by more bytes and a
    // single byte that is not the mark.
    const std::int64_t stray = *size - end;
    return std::to_string(stray) + (stray == 1 ? " byte" : " bytes") +
           " after the last whole record";
}

// What a repair that failed part way changed of the table, read from the file anew: its
// record count and size against those before.
std::string WhatRepairChanged(const std::string& file, std::int32_t countBefore,
                              std::optional<std::int64_t> sizeBefore, const std::string& kept) {
    // Messages from this second reading are thrown away; it only gathers numbers to compare, and
    // the caller reports the result as one sentence.
    std::ostringstream ignored;
    Reports quiet(ignored, file);
    TableToRead reading(quiet);
    const bool read = reading.Open(file);
    const std::int32_t count = reading.Table().RecordCount();
    const auto size = dbf::FileSizeOf(dbf::PathFromUtf8(file));
    // Unchanged is claimed only when the table reads again and both sizes are known and equal. A
    // size that could not be read, before or now, leads to the "changed part way" answer.
    if (read && count == countBefore && size && size == sizeBefore)
        return "the table was not changed";
    std::string changed = "the table was changed part way";
    if (read && count != countBefore)
        changed += ": record count " + std::to_string(countBefore) + " -> " + std::to_string(count);
    // The size follows a comma when the count was already named, else a colon: "record count 5 ->
    // 7, size 197 -> 237 bytes", or just ": size 197 -> 237 bytes".
    if (size && sizeBefore && size != sizeBefore)
        changed += (read && count != countBefore ? ", " : ": ") + std::string("size ") +
                   std::to_string(*sizeBefore) + " -> " + std::to_string(*size) + " bytes";
    return changed + "; the old file is kept as " + kept;
}

}  // namespace

int Check(const std::string& file, const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    TableToRead reading(reports);
    if (!reading.Open(file)) {
        reports.Error("its header cannot be read, which repair cannot mend");
        return kExitFailed;
    }
    dbf::TqdDBF& table = reading.Table();
    const std::int64_t held = table.RecordsHeld();
    // A negative number means there is no complete header, so this must return before `held` is
    // used to work out where the records end.
    if (held < 0) {
        reports.Error("the file ends inside its header, which repair cannot mend");
        return kExitFailed;
    }
    bool damaged = false;
    // An empty `problem` means the part is whole. `damaged` stays set once any part fails, so a
    // later good part cannot hide it, and the remaining parts are still examined.
    const auto report = [&](const std::string& what, const std::string& problem,
                            const std::string& whole) {
        damaged = damaged || !problem.empty();
        Line(io.out, what, problem.empty() ? whole : "damaged: " + problem);
    };
    const std::int32_t count = table.RecordCount();
    // A count of 5 with 4 records in the file prints "damaged: 5 counted, 4 whole records held".
    report("record count",
           count == held ? ""
                         : std::to_string(count) + " counted, " + std::to_string(held) +
                               " whole records held",
           "ok (" + std::to_string(count) + ")");
    report("end mark", EndMarkProblem(table, file, held), "ok");
    // Printed with Line and not `report`: a set flag may belong to a writer at work, so it neither
    // counts as damage nor changes the exit code.
    Line(io.out, "lock flag",
         table.Header().LockFlag() ? "set: a writer holds the table, or one crashed (see unlock)"
                                   : "clear");
    for (int i = 1; i <= table.FieldCount(); ++i) {
        const dbf::FieldDescriptor& field = table.FieldDef(i);
        if (!field.HasIndex()) continue;
        std::string problems;
        // One index may have several findings; they are joined with "; " so that each index keeps
        // to one line of the report.
        for (const std::string& finding : table.CheckIndex(i))
            problems += (problems.empty() ? "" : "; ") + finding;
        report("index " + Escaped(options.codec->ToUtf8(field.IndexFileName())), problems, "ok");
    }
    if (const MemoStoreState store = LookAtMemoStore(table); store.exists)
        report("memo store", store.problem, "ok (" + std::to_string(store.entries) + " entries)");
    if (damaged) io.out << "vkm-dbf repair mends what is damaged\n";
    // Failures that went to `reports` fail the command too, even when each printed line says ok.
    return damaged || reports.Failed() ? kExitFailed : kExitOk;
}

int Repair(const std::string& file, const Options&, const Streams& io) {
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!OpenToWrite(file, table, reports)) return kExitFailed;
    // Refused before the copy is made, so a locked table leaves no extra file behind.
    if (table.IsLocked()) {
        reports.Error(kLockedMessage);
        return kExitFailed;
    }
    std::string kept;
    std::string error;
    // The copy must be complete before the first write below; without it a repair that fails part
    // way could not be undone.
    if (!KeepCopy(file, kept, error)) {
        reports.Error("cannot keep a copy of the table, so it was not changed: " + error);
        return kExitFailed;
    }
    io.out << "the old file is kept as " << kept << '\n';
    // Count and size are taken before RepairRecordCount, since WhatRepairChanged needs the old
    // values to tell whether a failed repair touched the file.
    const std::int32_t before = table.RecordCount();
    const auto sizeBefore = dbf::FileSizeOf(dbf::PathFromUtf8(file));
    if (!table.RepairRecordCount()) {
        if (table.IsLocked()) reports.Error(kLockedMessage);
        // Closed first, so that WhatRepairChanged compares the file as this table leaves it.
        table.Close();
        reports.Error(WhatRepairChanged(file, before, sizeBefore, kept));
        return kExitFailed;
    }
    io.out << "record count " << before << " -> " << table.RecordCount()
           << ", the end mark after the last record\n";
    // The indexes come after the count, so they are rebuilt from the mended table. A failure here
    // does not end the repair: the memo store is still handled and the exit code tells of it at
    // the end.
    if (HasIndexes(table)) {
        if (!table.Reindex()) reports.Error(kLockedMessage);
        // The wording follows `reports`, which also holds failures the table itself reported, not
        // just the result of Reindex.
        io.out << (reports.Failed() ? "the index files were not all rebuilt\n"
                                    : "index files rebuilt\n");
    }
    RepairMemoStore(table, io.out, reports);
    table.Close();  // what closing says counts too
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace vkm::dbftool
