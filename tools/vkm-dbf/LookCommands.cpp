// info and dump: they read a private copy, because closing a table stamps its date
// and repairs its end mark, and the file looked at must stay exactly as it was.
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <system_error>

#include "Commands.h"
#include "Csv.h"
#include "Reports.h"
#include "ScratchFile.h"
#include "Tool.h"
#include "dbf/Cp1250.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

bool OpenCopy(const std::string& file, const ScratchFile& copy, dbf::TqdDBF& table,
              Reports& reports) {
    std::error_code error;
    const auto original = PathFromUtf8(file);
    if (!std::filesystem::is_regular_file(original, error)) {
        reports.Error("no such file");
        return false;
    }
    std::filesystem::copy_file(original, copy.Path(), error);
    // The copy of a read-only file is read-only too, and the table opens for writing.
    if (!error)
        std::filesystem::permissions(copy.Path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    if (error) {
        reports.Error("cannot read: " + error.message());
        return false;
    }
    table.SetFileName(copy.Utf8());
    return table.Open();
}

std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
           static_cast<char>('0' + value % 10);
}

}  // namespace

int Info(const std::string& file, std::ostream& out, std::ostream& err) {
    Reports reports(err, file);
    const ScratchFile copy(std::filesystem::temp_directory_path(), "vkm-dbf-look");
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!OpenCopy(file, copy, table, reports)) return kExitFailed;

    const dbf::TableHeader& header = table.Header();
    const dbf::TableDate date = header.Date();
    out << "version                 " << int{header.Version()} << '\n'
        << "last update (yy-mm-dd)  " << TwoDigits(date.year) << '-' << TwoDigits(date.month) << '-'
        << TwoDigits(date.day) << '\n'
        << "records                 " << header.RecordCount() << '\n'
        << "header length           " << header.HeaderLength() << '\n'
        << "record length           " << header.RecordLength() << '\n'
        << "fields                  " << table.FieldCount() << '\n';
    out << "  # name        type length decimals idx\n";
    for (int i = 1; i <= table.FieldCount(); ++i) {
        const dbf::FieldDescriptor& field = table.FieldDef(i);
        out << std::setw(3) << i << ' ' << std::left << std::setw(11)
            << text::Cp1250ToUtf8(field.Name()) << ' ' << std::setw(4)
            << text::Cp1250ToUtf8(std::string(1, field.Type())) << std::right << std::setw(7)
            << int{field.Length()} << std::setw(9) << int{field.Places()};
        if (field.HasIndex()) out << ' ' << text::Cp1250ToUtf8(field.IdxName());
        out << '\n';
    }
    table.Close();
    return reports.Failed() ? kExitFailed : kExitOk;
}

int Dump(const std::string& file, std::ostream& out, std::ostream& err) {
    Reports reports(err, file);
    const ScratchFile copy(std::filesystem::temp_directory_path(), "vkm-dbf-look");
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!OpenCopy(file, copy, table, reports)) return kExitFailed;

    CsvRow row{"deleted"};
    for (int i = 1; i <= table.FieldCount(); ++i)
        row.push_back(text::Cp1250ToUtf8(table.FieldDef(i).Name()));
    out << CsvLine(row);

    bool loaded = false;
    table.OnLoaded = [&](dbf::TqdDBF&) { loaded = true; };
    for (std::int32_t recNo = 0; recNo < table.RecordCount(); ++recNo) {
        loaded = false;
        table.GoToRecord(recNo);
        if (!loaded) {
            reports.Error("the file ends before record " + std::to_string(recNo + 1) + " of " +
                          std::to_string(table.RecordCount()));
            break;
        }
        row.assign(1, table.CurrentRecDeleted() ? "*" : "");
        for (int i = 1; i <= table.FieldCount(); ++i)
            row.push_back(text::Cp1250ToUtf8(table.GetField(table.FieldDef(i).Name())));
        out << CsvLine(row);
    }
    table.Close();
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace vkm::dbftool
