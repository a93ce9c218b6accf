// Which index files a table may write: each field's own file in the table's folder, never
// the table, its file store, another table, or a file another field or table writes.
#include "dbf/IndexNames.h"

#include <filesystem>

#include "dbf/FileSystem.h"
#include "dbf/MemoLayout.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {
namespace {

constexpr const char* kTableExtension = ".DBF";

// Whether the folder compares names without regard to case: the name of the table (or,
// while it does not exist yet, of the folder) with its letters' case swapped reaches the
// same file. Windows always does.
#ifdef _WIN32
bool FolderIgnoresCase(const std::filesystem::path&) {
    return true;
}
#else
// Only ASCII letters change, "Data1.dbf" to "dATA1.DBF"; the bytes of other UTF-8 characters stay
// as they are, so the result is still valid UTF-8.
std::string SwapAsciiCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool FolderIgnoresCase(const std::filesystem::path& table) {
    for (const auto& probe : {table, table.parent_path()}) {
        const std::string name = Utf8FromPath(probe.filename());
        const std::string swapped = SwapAsciiCase(name);
        // The first probe that exists and has a letter to swap decides. A name without ASCII
        // letters is the same after swapping and would prove nothing.
        if (swapped != name && Files().KindOf(probe) != PathKind::kNone)
            return SameFile(probe, probe.parent_path() / PathFromUtf8(swapped));
    }
    // Neither probe could tell, so names are compared exactly.
    return false;
}
#endif

// A file name as this folder compares it.
class NameKey {
  public:
    explicit NameKey(bool ignoreCase) : ignoreCase_(ignoreCase) {}
    std::string operator()(const std::string& name) const {
        return ignoreCase_ ? text::UpperAscii(name) : name;
    }

  private:
    bool ignoreCase_;
};

// `extension` must be given in upper case, as only the name is folded. The size test comes first
// because the subtraction would wrap around for a shorter name.
bool HasExtension(const std::string& name, const std::string& extension) {
    return name.size() >= extension.size() &&
           text::UpperAscii(name.substr(name.size() - extension.size())) == extension;
}

// The index file names of the other tables in the folder, each with its table's file name.
std::vector<std::pair<std::string, std::string>> OtherTablesIndexes(
    const std::filesystem::path& table) {
    std::vector<std::pair<std::string, std::string>> names;
    // A table given by a bare file name has an empty parent path, so the current folder is listed.
    const auto folder = table.has_parent_path() ? table.parent_path() : ".";
    for (const auto& entry : Files().List(folder)) {
        const std::string name = Utf8FromPath(entry);
        if (!HasExtension(name, kTableExtension) || SameFile(folder / entry, table)) continue;
        TqdDBF other;
        // Reports of the other tables are swallowed: one that cannot be opened is passed over
        // silently, and its index names are missing from the result.
        other.OnError = other.OnWarn = [](TqdDBF&, const std::string&) {};
        other.SetOpenMode(TOpenMode::dbfReadOnlyFile);
        other.SetFileName(Utf8FromPath(folder / entry));
        if (!other.Open()) continue;
        for (int i = 1; i <= other.FieldCount(); ++i)
            if (other.FieldDef(i).HasIndex())
                names.emplace_back(other.FieldDef(i).IndexFileName(), name);
        other.Close();
    }
    return names;
}

std::string CannotUse(const std::string& name, const std::string& why) {
    return "Cannot use IDX \"" + name + "\": " + why;
}

}  // namespace

// Whole paths are compared through SameFile, since the index may lie in another folder than the
// table. The table and its store are tested before the extensions, so that they get the more exact
// reason. Other fields and other tables are not looked at here.
std::string IndexPathRefusal(const std::string& IdxPath, const std::string& TableName) {
    const auto index = PathFromUtf8(IdxPath);
    const auto table = PathFromUtf8(TableName);
    auto store = table;
    store.replace_extension(memolayout::kExtension);
    const std::string name = Utf8FromPath(index.filename());
    if (SameFile(index, table)) return CannotUse(IdxPath, "it is the table itself");
    if (SameFile(index, store)) return CannotUse(IdxPath, "it is the table's file store");
    if (HasExtension(name, kTableExtension) || HasExtension(name, memolayout::kExtension))
        return CannotUse(IdxPath, "it is named as a table or a file store");
    return {};
}

// The result runs parallel to Fields, an empty string meaning the field's index may be written or
// it has none. Only names are compared, on the premise that each lies in the table's folder;
// NamesAFileInTheFolder is a separate check for the caller.
std::vector<std::string> IndexFileRefusals(const std::string& TableName,
                                           const std::vector<FieldDescriptor>& Fields) {
    const std::filesystem::path table = PathFromUtf8(TableName);
    const NameKey key(FolderIgnoresCase(table));
    std::filesystem::path store = table;
    store.replace_extension(memolayout::kExtension);
    const std::string tableKey = key(Utf8FromPath(table.filename()));
    const std::string storeKey = key(Utf8FromPath(store.filename()));

    std::vector<std::string> refusals(Fields.size());
    std::vector<std::pair<std::string, std::string>> others;
    bool othersRead = false;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const std::string name = Fields[i].IndexFileName();
        if (name.empty()) continue;
        const std::string nameKey = key(name);
        // A reference into the result: setting `why` records the refusal, and the later tests run
        // only while it is empty.
        std::string& why = refusals[i];
        if (nameKey == tableKey)
            why = "it is the table itself";
        else if (nameKey == storeKey)
            why = "it is the table's file store";
        else if (HasExtension(name, kTableExtension) || HasExtension(name, memolayout::kExtension))
            why = "it is named as a table or a file store";
        // All other fields are searched, not just earlier ones, so two fields sharing a name are
        // both refused, each naming the other. A field without an index has an empty name and
        // cannot match.
        for (std::size_t j = 0; j < Fields.size() && why.empty(); ++j)
            if (j != i && key(Fields[j].IndexFileName()) == nameKey)
                why = "field " + Fields[j].Name() + " names it too";
        if (!why.empty()) continue;
        // Opening every other table in the folder is costly, so it is done at most once per call,
        // and only when some field has passed the cheaper checks.
        if (!othersRead) others = OtherTablesIndexes(table);
        othersRead = true;
        for (const auto& [otherName, otherTable] : others)
            if (why.empty() && key(otherName) == nameKey)
                why = "table " + otherTable + " names it too";
    }
    // Up to here the strings are bare reasons; now each becomes the full report with the index
    // name.
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (!refusals[i].empty()) refusals[i] = CannotUse(Fields[i].IndexFileName(), refusals[i]);
    return refusals;
}

// Separators of both platforms are refused everywhere, and the colon too, as "C:a.idx" would name
// another drive on Windows. An empty name passes, so callers skip fields without an index first.
bool NamesAFileInTheFolder(const std::string& name) {
    return name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

std::string CannotOpen(const std::string& name) {
    return "Cannot open IDX \"" + name + "\"";
}

}  // namespace vkm::dbf
