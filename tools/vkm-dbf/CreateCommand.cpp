// create: checks the field list and every CSV row first, writes the table and its index
// files into a scratch folder beside FILE and puts them in place only when complete.
// Refused input leaves no file and changes none.
#include <charconv>
#include <filesystem>
#include <istream>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>

#include "Commands.h"
#include "Reports.h"
#include "Rows.h"
#include "ScratchFile.h"
#include "TableAccess.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

struct FieldDefinition {
    std::string name;
    char type = 'C';
    int length = 0;
    int places = 0;
    std::string idxName;  // empty: no index
    dbf::TFieldReq req = dbf::TFieldReq::dbfDuplicates;
    dbf::TSortByIndex sort = dbf::TSortByIndex::dbfAscending;
};

std::optional<int> ByteNumber(const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

std::vector<std::string> SplitAtColons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    return parts;
}

// NAME:TYPE:LEN[:DEC][:idx=IDXNAME[:unique][:desc|:alt]]; nullopt with `error` set.
std::optional<FieldDefinition> ParseFieldDefinition(const std::string& definition,
                                                    std::string& error) {
    const std::vector<std::string> parts = SplitAtColons(definition);
    const auto length = parts.size() >= 3 ? ByteNumber(parts[2]) : std::nullopt;
    if (!length || parts[1].size() != 1) {
        error = "expected NAME:TYPE:LEN[:DEC]";
        return std::nullopt;
    }
    FieldDefinition field;
    field.name = parts[0];
    field.type = parts[1][0];
    field.length = *length;
    std::size_t next = 3;
    if (next < parts.size() && !parts[next].empty() && parts[next][0] >= '0' &&
        parts[next][0] <= '9') {
        const auto places = ByteNumber(parts[next++]);
        if (!places) {
            error = "expected NAME:TYPE:LEN[:DEC]";
            return std::nullopt;
        }
        field.places = *places;
    }
    bool ordered = false;
    for (; next < parts.size(); ++next) {
        const std::string& part = parts[next];
        if (part.rfind("idx=", 0) == 0 && field.idxName.empty() && part.size() > 4) {
            field.idxName = part.substr(4);
        } else if (part == "unique") {
            field.req = dbf::TFieldReq::dbfUnique;
        } else if ((part == "desc" || part == "alt") && !ordered) {
            field.sort = part == "desc" ? dbf::TSortByIndex::dbfDescending
                                        : dbf::TSortByIndex::dbfAlternative;
            ordered = true;
        } else {
            error = "unknown part \"" + part + "\"";
            return std::nullopt;
        }
    }
    const char type = static_cast<char>(field.type & ~0x20);  // upper case of a letter
    if (field.places > 0 && type != 'F') {
        error = "only F fields keep decimals";
        return std::nullopt;
    }
    if (field.places > 0 && field.places + 2 > field.length) {
        error = "the length leaves no room for the point and a digit before it";
        return std::nullopt;
    }
    if (field.idxName.empty() && (field.req == dbf::TFieldReq::dbfUnique || ordered)) {
        error = "unique, desc and alt need idx=IDXNAME";
        return std::nullopt;
    }
    // Without an index the index bytes stay 0: readers take byte 18 as field flags.
    if (field.idxName.empty()) field.req = dbf::TFieldReq::dbfUnique;
    return field;
}

// Defines the fields on `table`; false with the reason reported.
bool DefineFields(dbf::TqdDBF& table, const std::vector<std::string>& definitions,
                  const TextCodec& codec, Reports& reports) {
    if (definitions.size() > 128) {
        reports.Error("at most 128 fields");
        return false;
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const std::string where = "field \"" + definitions[i] + "\": ";
        std::string error;
        const auto definition = ParseFieldDefinition(definitions[i], error);
        if (!definition) {
            reports.Error(where + error);
            return false;
        }
        const auto name = codec.FromUtf8(definition->name);
        const auto idxName = codec.FromUtf8(definition->idxName);
        if (!name || !idxName) {
            reports.Error(where + "the name has characters " + std::string(codec.DisplayName()) +
                          " cannot hold");
            return false;
        }
        if (!table.DefineField(static_cast<std::uint8_t>(i + 1), *name, definition->type,
                               static_cast<std::uint8_t>(definition->length),
                               static_cast<std::uint8_t>(definition->places), *idxName,
                               definition->req, definition->sort))
            return false;  // the table reported "Bad field definition"
        if (!names.insert(table.FieldDef(static_cast<int>(i + 1)).Name()).second) {
            reports.Error(where + "the name is used twice");
            return false;
        }
    }
    return true;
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
    // The records go in at once: nobody else writes this new table. The index files the
    // fields name are built from the rows, so that later writes, which refile one record
    // each, keep a whole index; marking a record deleted then takes it out of them as it
    // always does.
    const bool complete = AppendAllRows(table, rows, reports);
    if (complete && HasIndexes(table)) table.Reindex();
    if (complete && !reports.Failed()) MarkDeleted(table, DeletedRows(rows), reports);
    table.Close();
    return !reports.Failed();
}

}  // namespace

int Create(const std::string& file, const std::vector<std::string>& fieldDefinitions,
           const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!DefineFields(table, fieldDefinitions, *options.codec, reports)) return kExitUsage;
    const int fieldCount = static_cast<int>(fieldDefinitions.size());
    if (!IndexFilesAllowed(table, fieldCount, file, reports)) return kExitFailed;

    const std::string csv{std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>()};
    const auto rows = ReadRows(csv, table, fieldCount, *options.codec, reports);
    if (!rows) return kExitFailed;

    // The table and its index files are built in a folder of their own, so that a refused
    // table changes no file beside FILE, older index files of the same names included.
    const auto target = PathFromUtf8(file);
    const auto folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    ScratchFolder scratch(folder, "." + Utf8FromPath(target.filename()));
    if (!scratch.Made()) {
        reports.Error("cannot make a scratch folder beside the table");
        return kExitFailed;
    }
    if (!WriteTable(table, Utf8FromPath(scratch.Path() / target.filename()), fieldCount, *rows,
                    reports))
        return kExitFailed;
    // The index files first: the table comes into place only with them.
    auto names = IndexFileNames(table, fieldCount);
    names.push_back(target.filename());
    std::string error;
    if (!scratch.MoveAllTo(folder, names, error)) {
        reports.Error("cannot put the new table in place: " + error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vkm::dbftool
