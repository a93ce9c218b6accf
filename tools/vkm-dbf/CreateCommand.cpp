// create: checks the field list and every CSV row first, writes the table into a scratch
// file beside FILE and puts it in place only when complete. Refused input leaves no file.
#include <charconv>
#include <filesystem>
#include <istream>
#include <iterator>
#include <optional>
#include <set>

#include "Commands.h"
#include "Csv.h"
#include "Reports.h"
#include "ScratchFile.h"
#include "Tool.h"
#include "dbf/Cp1250.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// Field names are stored with a-z upper-cased and every other byte as given.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct FieldDefinition {
    std::string name;
    char type = 'C';
    int length = 0;
    int places = 0;
};

std::optional<int> ByteNumber(const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

// NAME:TYPE:LEN[:DEC]
std::optional<FieldDefinition> ParseFieldDefinition(const std::string& definition) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t colon; (colon = definition.find(':', start)) != std::string::npos;
         start = colon + 1)
        parts.push_back(definition.substr(start, colon - start));
    parts.push_back(definition.substr(start));
    if (parts.size() < 3 || parts.size() > 4 || parts[1].size() != 1) return std::nullopt;
    const auto length = ByteNumber(parts[2]);
    const auto places = parts.size() == 4 ? ByteNumber(parts[3]) : std::optional<int>(0);
    if (!length || !places) return std::nullopt;
    return FieldDefinition{parts[0], parts[1][0], *length, *places};
}

// Defines the fields on `table`; false with the reason reported.
bool DefineFields(dbf::TqdDBF& table, const std::vector<std::string>& definitions,
                  Reports& reports) {
    if (definitions.size() > 128) {
        reports.Error("at most 128 fields");
        return false;
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const auto definition = ParseFieldDefinition(definitions[i]);
        if (!definition) {
            reports.Error("field \"" + definitions[i] + "\": expected NAME:TYPE:LEN[:DEC]");
            return false;
        }
        const std::string name = text::Utf8ToCp1250(definition->name);
        if (!table.DefineField(static_cast<std::uint8_t>(i + 1), name, definition->type,
                               static_cast<std::uint8_t>(definition->length),
                               static_cast<std::uint8_t>(definition->places), "",
                               dbf::TFieldReq::dbfDuplicates, dbf::TSortByIndex::dbfAscending))
            return false;  // the table reported "Bad field definition"
        if (!names.insert(table.FieldDef(static_cast<int>(i + 1)).Name()).second) {
            reports.Error("field \"" + definitions[i] + "\": the name is used twice");
            return false;
        }
    }
    return true;
}

struct Row {
    bool deleted = false;
    std::vector<std::string> values;  // Windows-1250
};

std::string Expected(const dbf::TqdDBF& table, int fieldCount) {
    std::string header = "deleted";
    for (int i = 1; i <= fieldCount; ++i)
        header += "," + text::Cp1250ToUtf8(table.FieldDef(i).Name());
    return header;
}

// The data rows of `csv`, checked against the defined fields; nullopt with the reason
// reported when any row is refused.
std::optional<std::vector<Row>> ReadRows(const std::string& csv, const dbf::TqdDBF& table,
                                         int fieldCount, Reports& reports) {
    std::string error;
    const auto parsed = ParseCsv(csv, error);
    if (!parsed) {
        reports.Error("standard input: " + error);
        return std::nullopt;
    }
    const auto width = static_cast<std::size_t>(fieldCount) + 1;
    bool headerOk = !parsed->empty() && (*parsed)[0].size() == width &&
                    UpperAscii((*parsed)[0][0]) == "DELETED";
    for (int i = 1; headerOk && i <= fieldCount; ++i)
        headerOk = UpperAscii(text::Utf8ToCp1250((*parsed)[0][static_cast<std::size_t>(i)])) ==
                   table.FieldDef(i).Name();
    if (!headerOk) {
        reports.Error("standard input: the first row must be " + Expected(table, fieldCount));
        return std::nullopt;
    }
    std::vector<Row> rows;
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
            const std::string& cell = cells[static_cast<std::size_t>(i)];
            const dbf::FieldDescriptor& field = table.FieldDef(i);
            const std::string bytes = text::Utf8ToCp1250(cell);
            if (text::Cp1250ToUtf8(bytes) != cell) {
                reports.Error(where + ", field " + field.Name() +
                              ": the text has characters Windows-1250 cannot hold");
                return std::nullopt;
            }
            if (bytes.size() > field.Length()) {
                reports.Error(where + ", field " + field.Name() + ": " +
                              std::to_string(bytes.size()) + " characters do not fit in " +
                              std::to_string(field.Length()));
                return std::nullopt;
            }
            row.values.push_back(bytes);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Writes the defined table with `rows` to `path`; false when the table reported a failure.
bool WriteTable(dbf::TqdDBF& table, const std::string& path, int fieldCount,
                const std::vector<Row>& rows, Reports& reports) {
    unsigned dataLength = 0;
    for (int i = 1; i <= fieldCount; ++i) dataLength += table.FieldDef(i).Length();
    table.CreateTable(path, static_cast<std::uint16_t>(dataLength),
                      static_cast<std::uint16_t>(fieldCount));
    table.SetFileName(path);
    if (reports.Failed() || !table.Open()) return false;
    for (const Row& row : rows) {
        for (int i = 1; i <= fieldCount; ++i)
            table.SetField(table.FieldDef(i).Name(), row.values[static_cast<std::size_t>(i - 1)]);
        const std::int32_t before = table.RecordCount();
        table.Append();
        if (table.RecordCount() != before + 1 ||
            (row.deleted && table.Delete(before) != dbf::kRecordWritten)) {
            reports.Error("cannot write record " + std::to_string(before + 1));
            break;
        }
    }
    table.Close();
    return !reports.Failed();
}

}  // namespace

int Create(const std::string& file, const std::vector<std::string>& fieldDefinitions,
           std::istream& in, std::ostream& err) {
    Reports reports(err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!DefineFields(table, fieldDefinitions, reports)) return kExitUsage;
    const int fieldCount = static_cast<int>(fieldDefinitions.size());

    const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto rows = ReadRows(csv, table, fieldCount, reports);
    if (!rows) return kExitFailed;

    const auto target = PathFromUtf8(file);
    const auto folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    ScratchFile scratch(folder, "." + Utf8FromPath(target.filename()));
    if (!WriteTable(table, scratch.Utf8(), fieldCount, *rows, reports)) return kExitFailed;
    std::string error;
    if (!scratch.MoveTo(target, error)) {
        reports.Error("cannot put the new table in place: " + error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vkm::dbftool
