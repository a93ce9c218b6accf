/*
 * Opens tables for reading or writing and answers what the commands ask about their records,
 * fields and index files. Both ways of opening test the path first and then let the table open
 * itself. The table's own messages reach the user through the handlers of Reports: TableToRead
 * attaches them itself, while OpenToWrite leaves that to its caller. Fields are numbered from 1
 * and records from 0 throughout.
 */
#include "TableAccess.h"

#include <charconv>
#include <filesystem>

#include "dbf/TableText.h"

namespace vkm::dbftool {

using dbf::text::UpperAscii;

namespace {

bool IsFile(const std::string& file) {
    return dbf::KindOfPath(dbf::PathFromUtf8(file)) == dbf::PathKind::kFile;
}

}  // namespace

// The attached handlers point at `reports`, which must therefore outlive this object.
TableToRead::TableToRead(Reports& reports) : reports_(reports) {
    reports_.Attach(table_);
    // Opened for reading only: no date stamp, no repaired end mark, a read-only file opens.
    table_.SetOpenMode(dbf::TOpenMode::dbfReadOnlyFile);
}

// The body runs before table_ is destroyed, so the silent handlers are in place by then.
TableToRead::~TableToRead() {
    // Closing without writing reports a missing end mark, which info shows by itself.
    table_.OnError = table_.OnWarn = [](dbf::TqdDBF&, const std::string&) {};
}

bool TableToRead::Open(const std::string& file) {
    if (!IsFile(file)) {
        reports_.Error("no such file");
        return false;
    }
    table_.SetFileName(file);
    return table_.Open();
}

// Only a missing file is reported here directly; for the table's own reasons to be seen, `reports`
// must already be attached to `table`.
bool OpenToWrite(const std::string& file, dbf::TqdDBF& table, Reports& reports) {
    if (!IsFile(file)) {
        reports.Error("no such file");
        return false;
    }
    table.SetFileName(file);
    return table.Open();
}

bool LoadRecord(dbf::TqdDBF& table, std::int32_t recNo) {
    bool loaded = false;
    // The caller's handler is set aside and does not hear of this load. It must be put back, as
    // the temporary one refers to a local.
    auto previous = std::move(table.OnLoaded);
    table.OnLoaded = [&](dbf::TqdDBF&) { loaded = true; };
    table.GoToRecord(recNo);
    table.OnLoaded = std::move(previous);
    return loaded;
}

std::string EndsBefore(std::int32_t loaded, std::int32_t count) {
    // With 5 of 8 records loaded, the first one missing is record 6 of 8.
    return "the file ends before record " + std::to_string(loaded + 1) + " of " +
           std::to_string(count);
}

bool HasIndexes(const dbf::TqdDBF& table) {
    for (int i = 1; i <= table.FieldCount(); ++i)
        if (table.FieldDef(i).HasIndex()) return true;
    return false;
}

namespace {

// Why the index file of each of fields 1..fieldCount may not be written; empty where it may.
std::vector<std::string> RefusalsFor(const dbf::TqdDBF& table, int fieldCount,
                                     const std::string& file) {
    std::vector<dbf::FieldDescriptor> fields;
    // All the fields go in together, so that their file names can be compared with each other; the
    // refusal of field i is at index i - 1.
    for (int i = 1; i <= fieldCount; ++i) fields.push_back(table.FieldDef(i));
    return dbf::IndexFileRefusals(file, fields);
}

bool Report(const std::string& refusal, Reports& reports) {
    if (!refusal.empty()) reports.Error(refusal);
    return refusal.empty();
}

}  // namespace

bool IndexFilesAllowed(const dbf::TqdDBF& table, int fieldCount, const std::string& file,
                       Reports& reports) {
    bool allowed = true;
    // Report stands before the && so that it still runs once `allowed` is false, and later
    // refusals are reported too.
    for (const std::string& refusal : RefusalsFor(table, fieldCount, file))
        allowed = Report(refusal, reports) && allowed;
    return allowed;
}

bool IndexFileAllowed(const dbf::TqdDBF& table, int field, const std::string& file,
                      Reports& reports) {
    // Every field is passed, not just this one, to find a clash with another field's file. `field`
    // must be from 1 to FieldCount().
    const auto refusals = RefusalsFor(table, table.FieldCount(), file);
    return Report(refusals[static_cast<std::size_t>(field - 1)], reports);
}

// Fields without an index are skipped, so a position in the result is not a field number.
std::vector<std::filesystem::path> IndexFileNames(const dbf::TqdDBF& table, int fieldCount) {
    std::vector<std::filesystem::path> names;
    for (int i = 1; i <= fieldCount; ++i)
        if (table.FieldDef(i).HasIndex())
            names.push_back(dbf::PathFromUtf8(table.FieldDef(i).IndexFileName()));
    return names;
}

int FieldNumber(dbf::TqdDBF& table, const std::string& name, const TextCodec& codec) {
    // The names are compared as UTF-8, so a `name` that the code page cannot hold simply matches
    // nothing. The first match wins.
    for (int i = 1; i <= table.FieldCount(); ++i)
        if (UpperAscii(codec.ToUtf8(table.FieldDef(i).Name())) == UpperAscii(name)) return i;
    return 0;
}

std::optional<std::int32_t> RecordIndex(const std::string& text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number from 1 up: "12" gives 11, while "12a", "+3", "0", an empty
    // text and one too large for 32 bits are refused.
    if (error != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number - 1;
}

}  // namespace vkm::dbftool
