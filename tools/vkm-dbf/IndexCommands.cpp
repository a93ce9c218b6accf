// index, reindex and search: the index files a table's fields name, built from the
// records and walked by key.
#include <filesystem>
#include <ostream>

#include "Commands.h"
#include "RecordCsv.h"
#include "Reports.h"
#include "ScratchFile.h"
#include "TableAccess.h"
#include "Tool.h"
#include "dbf/KeyOrder.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// Field `name` of the open table; 0 with the unknown name reported.
int FindField(dbf::TqdDBF& table, const std::string& name, const TextCodec& codec,
              Reports& reports) {
    const int number = FieldNumber(table, name, codec);
    if (number == 0) reports.Error("no field " + name);
    return number;
}

// Where the index of `field` is kept: IDXFILE when given, else the file its descriptor
// names in the table's folder; empty with the reason reported when there is neither.
std::string IndexPath(const std::string& file, const dbf::FieldDescriptor& field,
                      const std::string& given, const TextCodec& codec, Reports& reports) {
    if (!given.empty()) return given;
    if (!field.HasIndex()) {
        reports.Error("field " + codec.ToUtf8(field.Name()) +
                      " names no index file; give one as IDXFILE");
        return {};
    }
    return Utf8FromPath(
        dbf::PathFromUtf8(file).replace_filename(dbf::PathFromUtf8(field.IndexFileName())));
}

}  // namespace

int Index(const std::string& file, const std::string& fieldName, const std::string& idxFile,
          const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    TableToRead reading(reports);
    dbf::TqdDBF& table = reading.Table();
    // The file a descriptor names is the table's own, which every writer keeps: it is built
    // in the writers' turn, from the records then. A file given is built as the table reads.
    if (idxFile.empty()) table.SetOpenMode(dbf::TOpenMode::dbfReadWrite);
    if (!reading.Open(file)) return kExitFailed;
    const int field = FindField(table, fieldName, *options.codec, reports);
    if (field == 0) return kExitFailed;
    const std::string path =
        IndexPath(file, table.FieldDef(field), idxFile, *options.codec, reports);
    // The file a descriptor names is written only where reindex would write it.
    if (path.empty() || (idxFile.empty() && !IndexFileAllowed(table, field, file, reports)))
        return kExitFailed;
    if (table.RecordCount() == 0) {
        io.out << "the table has no records: no index written\n";
        return kExitOk;
    }
    table.MakeIndex(path, table.FieldDef(field).Name());
    table.Close();  // what closing says counts too
    return reports.Failed() ? kExitFailed : kExitOk;
}

int Reindex(const std::string& file, const Options&, const Streams& io) {
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    if (!OpenToWrite(file, table, reports)) return kExitFailed;
    if (!HasIndexes(table)) {
        io.out << "the table names no index files\n";
        return kExitOk;
    }
    if (!table.Reindex()) reports.Error(kLockedMessage);
    table.Close();  // what closing says counts too
    return reports.Failed() ? kExitFailed : kExitOk;
}

int Search(const std::string& file, const std::string& idxName, const std::string& fieldName,
           const std::string& key, const Options& options, const Streams& io) {
    Reports reports(io.err, file);
    TableToRead reading(reports);
    if (!reading.Open(file)) return kExitFailed;
    dbf::TqdDBF& table = reading.Table();
    const int field = FindField(table, fieldName, *options.codec, reports);
    if (field == 0) return kExitFailed;
    const auto wanted = options.codec->FromUtf8(key);
    if (!wanted) {
        reports.Error("the key has characters " + std::string(options.codec->DisplayName()) +
                      " cannot hold");
        return kExitFailed;
    }
    std::vector<int> fields;
    for (int i = 1; i <= table.FieldCount(); ++i) fields.push_back(i);
    RecordCsv csv(table, fields, *options.codec, io.out);
    csv.WriteHeader();
    // The index hands over its keys trimmed; so is the key looked for. Keys match as the
    // index orders them: case aside, accents counted.
    const std::string trimmedKey = dbf::text::Trim(*wanted);
    table.OnQuery = [&](dbf::TqdDBF&, const std::string&, const std::string&,
                        const std::string& entryKey, bool& accept, bool&) {
        accept = options.prefix ? dbf::keyorder::StartsWith(entryKey, trimmedKey)
                                : dbf::keyorder::Equal(entryKey, trimmedKey);
    };
    table.OnFound = [&](dbf::TqdDBF&) { csv.WriteCurrent(); };
    table.SearchByKey(idxName, table.FieldDef(field).Name());
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace vkm::dbftool
