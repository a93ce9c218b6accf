// memo: the file store beside a table (the table's name with the extension .DBT), into
// which whole files are copied under a number and from which they come back out, and
// whose entries can be listed.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "Commands.h"
#include "Printable.h"
#include "Reports.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// True when `text` is a whole entry number, which goes to `id`.
bool ParseEntryId(const std::string& text, std::int32_t& id) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int Store(dbf::TqdDBF& table, std::int32_t id, const std::string& source, Reports& reports) {
    if (dbf::KindOfPath(dbf::PathFromUtf8(source)) != dbf::PathKind::kFile) {
        reports.Error("no such file " + source);
        return kExitFailed;
    }
    if (!table.StoreMemoFile(id, source) && !reports.Failed())
        reports.Error("cannot store " + source);
    return reports.Failed() ? kExitFailed : kExitOk;
}

// Whether the store holds a present entry `id`.
bool HasEntry(dbf::TqdDBF& table, std::int32_t id) {
    std::vector<dbf::TMemoEntry> entries;
    table.ListMemoFiles(entries);
    for (const dbf::TMemoEntry& entry : entries)
        if (entry.id == id && entry.present) return true;
    return false;
}

int Extract(dbf::TqdDBF& table, std::int32_t id, std::string target, const std::string& number,
            std::ostream& out, Reports& reports) {
    const std::string asked = target;
    if (!table.ExtractMemoFile(id, target, std::string::npos)) {
        if (reports.Failed()) return kExitFailed;
        if (HasEntry(table, id))
            reports.Error("cannot write entry " + number + " out as " + target);
        else
            reports.Error("no entry " + number + " to write out as " + asked);
        return kExitFailed;
    }
    out << target << '\n';  // the name with the stored extension
    return kExitOk;
}

// A stored time (local, days since 30 December 1899) as YYYY-MM-DD HH:MM:SS; "unknown"
// for a value no calendar date of four-digit years holds.
std::string StoredTime(double days) {
    using namespace std::chrono;
    constexpr sys_days kDayZero = sys_days{1899y / December / 30};
    constexpr double kFirstDay = static_cast<double>((sys_days{1y / 1 / 1} - kDayZero).count());
    constexpr double kPastLastDay =
        static_cast<double>((sys_days{10000y / 1 / 1} - kDayZero).count());
    if (!std::isfinite(days) || days < kFirstDay || days >= kPastLastDay - 1) return "unknown";
    const auto seconds = static_cast<std::int64_t>(std::llround(days * 86400.0));
    const auto day = static_cast<int>(seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0));
    const auto secondOfDay = static_cast<int>(seconds - std::int64_t{day} * 86400);
    const year_month_day date{kDayZero + sys_days::duration{day}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

// One line per entry: ID, extension (- for none), size, time, and "deleted" for a
// deleted one. The entries before a damage are printed before the error. A table without
// a store has no entries, as one whose entries were all deleted: nothing is printed.
int List(dbf::TqdDBF& table, const TextCodec& codec, std::ostream& out, Reports& reports) {
    dbf::MemoExtent extent;
    if (table.MeasureMemoStore(extent) && !extent.present) {
        if (dbf::KindOfPath(dbf::PathFromUtf8(table.FileName())) == dbf::PathKind::kFile)
            return kExitOk;
        reports.Error("no such file");
        return kExitFailed;
    }
    std::vector<dbf::TMemoEntry> entries;
    const bool whole = table.ListMemoFiles(entries);
    for (const dbf::TMemoEntry& entry : entries) {
        const std::string ext =
            entry.extension.empty() ? "-" : Escaped(codec.ToUtf8(entry.extension));
        out << entry.id << ' ' << ext << ' ' << entry.size << ' ' << StoredTime(entry.modified)
            << (entry.present ? "" : " deleted") << '\n';
    }
    return whole && !reports.Failed() ? kExitOk : kExitFailed;
}

int Remove(dbf::TqdDBF& table, std::int32_t id, const std::string& number, Reports& reports) {
    if (!table.DeleteMemoFile(id) && !reports.Failed()) reports.Error("no entry " + number);
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace

int Memo(const std::vector<std::string>& operands, const Options& options, const Streams& io) {
    const std::string& file = operands[0];
    const std::string& action = operands[1];
    const bool withId = action == "store" || action == "extract" || action == "delete";
    const std::size_t wanted = action == "store" || action == "extract" ? 4
                               : action == "delete"                     ? 3
                                                                        : 2;
    std::int32_t id = 0;
    const bool idGiven = operands.size() >= 3 && ParseEntryId(operands[2], id);
    if ((!withId && action != "list") || operands.size() != wanted || (withId && !idGiven)) {
        io.err
            << "vkm-dbf: memo: expected FILE store|extract ID PATH, FILE delete ID or FILE list\n";
        return kExitUsage;
    }
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    table.SetFileName(file);
    if (action == "store") return Store(table, id, operands[3], reports);
    if (action == "extract") return Extract(table, id, operands[3], operands[2], io.out, reports);
    if (action == "delete") return Remove(table, id, operands[2], reports);
    return List(table, *options.codec, io.out, reports);
}

}  // namespace vkm::dbftool
