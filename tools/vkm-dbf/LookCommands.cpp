// info and dump: they only read, in place; the file looked at stays exactly as it was.
#include <iomanip>
#include <ostream>
#include <sstream>

#include "Commands.h"
#include "Printable.h"
#include "RecordCsv.h"
#include "Reports.h"
#include "TableAccess.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// Keeps the last two digits of a value of zero or more: 7 gives "07", 123 gives "23".
std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
           static_cast<char>('0' + value % 10);
}

struct FileTail {
    std::int64_t size = -1;  // -1 when the file cannot be read
    int lastByte = -1;
};

// Reads just the final byte, however large the file. An empty file gives the same -1 values as an
// unreadable one, so Info reports both as a failure.
FileTail TailOf(const std::string& file) {
    const auto path = dbf::PathFromUtf8(file);
    const auto size = dbf::FileSizeOf(path);
    // The size test must come first: for an empty file the offset *size - 1 would be negative.
    const std::string last = size && *size > 0 ? dbf::ReadFileBytes(path, *size - 1, 1) : "";
    if (last.empty()) return {};
    // The unsigned cast keeps bytes from 0x80 up positive, so no real byte is mistaken for the -1
    // of an unread file.
    return {*size, static_cast<unsigned char>(last[0])};
}

std::string SizeLine(const dbf::TableHeader& header, const FileTail& tail) {
    const std::int64_t records = header.RecordOffset(header.RecordCount());
    // The end mark is optional here: if the records end at 1000, sizes 1001 and 1000 both match,
    // while 999 or 1002 is printed with the 1001 needed.
    if (tail.size == records + 1 || tail.size == records)
        return std::to_string(tail.size) + " (matches the count)";
    return std::to_string(tail.size) + " (the count needs " + std::to_string(records + 1) +
           " with the end mark)";
}

std::string EndMarkLine(const FileTail& tail) {
    if (tail.lastByte == dbf::layout::kEndOfFile) return "present";
    // HexByte gives a backslash, x and two digits; dropping the backslash after the printed 0
    // makes it read 0x1F, for example. The byte must be a real one, which Info ensures by
    // rejecting a negative size first.
    return "missing (the last byte is 0" + HexByte(static_cast<unsigned>(tail.lastByte)).substr(1) +
           ")";
}

// The numbers of the fields named in --fields, all fields without it; false with an
// unknown name reported.
bool PickFields(dbf::TqdDBF& table, const Options& options, std::vector<int>& picked,
                Reports& reports) {
    if (options.fields.empty())
        for (int i = 1; i <= table.FieldCount(); ++i) picked.push_back(i);
    // Fields keep the order they were asked for, and a name given twice is picked twice. On an
    // unknown name `picked` may already hold earlier fields, so the caller must drop it.
    for (const std::string& name : options.fields) {
        const int found = FieldNumber(table, name, *options.codec);
        if (found == 0) {
            reports.Error("no field " + name);
            return false;
        }
        picked.push_back(found);
    }
    return true;
}

}  // namespace

int Info(const std::string& file, const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    TableToRead reading(reports);
    if (!reading.Open(file)) return kExitFailed;
    dbf::TqdDBF& table = reading.Table();
    const TextCodec& codec = *options.codec;

    const dbf::TableHeader& header = table.Header();
    const dbf::TableDate date = header.Date();
    const FileTail tail = TailOf(file);
    const std::int32_t deleted = table.DeletedRecordCount();
    // Tested before the first line is printed, so a file that fails here leaves no half report on
    // the output.
    if (tail.size < 0 || deleted < 0) {
        reports.Error("the file cannot be read");
        return kExitFailed;
    }
    // int{...} makes byte-sized values print as numbers instead of characters.
    io.out << "version                 " << int{header.Version()} << '\n'
           << "last update (yy-mm-dd)  " << TwoDigits(date.year) << '-' << TwoDigits(date.month)
           << '-' << TwoDigits(date.day) << '\n'
           << "records                 " << header.RecordCount() << '\n'
           << "deleted records         " << deleted << '\n'
           << "header length           " << header.HeaderLength() << '\n'
           << "record length           " << header.RecordLength() << '\n'
           << "file size               " << SizeLine(header, tail) << '\n'
           << "end mark                " << EndMarkLine(tail) << '\n'
           << "lock flag               "
           << (header.LockFlag() ? "set (a writer holds the table, or crashed)" : "clear") << '\n'
           << "MDX flag                " << int{header.MdxFlag()} << '\n'
           << "fields                  " << table.FieldCount() << '\n';
    io.out << "  # name        type length decimals idx\n";
    for (int i = 1; i <= table.FieldCount(); ++i) {
        const dbf::FieldDescriptor& field = table.FieldDef(i);
        // setw holds for one item only, but left and right stay in force; without the switch back
        // to right, the numbers here and in the next row would be left-aligned. Names are escaped
        // so that a control character in a damaged one cannot break the row.
        io.out << std::setw(3) << i << ' ' << std::left << std::setw(11)
               << Escaped(codec.ToUtf8(field.Name())) << ' ' << std::setw(4)
               << Escaped(codec.ToUtf8(std::string(1, field.Type()))) << std::right << std::setw(7)
               << int{field.Length()} << std::setw(9) << int{field.Places()};
        if (field.HasIndex()) io.out << ' ' << Escaped(codec.ToUtf8(field.IdxName()));
        io.out << '\n';
    }
    return reports.Failed() ? kExitFailed : kExitOk;
}

int Dump(const std::string& file, const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    TableToRead reading(reports);
    if (!reading.Open(file)) return kExitFailed;
    dbf::TqdDBF& table = reading.Table();
    std::vector<int> fields;
    // Fields are settled before the header row goes out, so an unknown name produces no CSV at
    // all.
    if (!PickFields(table, options, fields, reports)) return kExitFailed;

    RecordCsv csv(table, fields, *options.codec, io.out);
    csv.WriteHeader();
    // The scan loads each record into the table's buffer, from which WriteCurrent takes it. A
    // deleted record left out still returns true, as a printed one does.
    const std::int32_t loaded = table.ScanRecords(0, [&](std::int32_t) {
        if (!options.withoutDeleted || !table.CurrentRecDeleted()) csv.WriteCurrent();
        return true;
    });
    // Compares records loaded, not rows printed, with the header's count. A short file is an
    // error, though the rows before the break are already out.
    if (loaded < table.RecordCount()) reports.Error(EndsBefore(loaded, table.RecordCount()));
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace vkm::dbftool
