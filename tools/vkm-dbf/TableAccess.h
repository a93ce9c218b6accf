#pragma once
// Opening a named table for the commands, and walking its records.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Reports.h"
#include "TextCodec.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

inline constexpr const char* kLockedMessage =
    "the table is locked: another program is writing it (if none is, a writer crashed: see "
    "unlock)";

// A table opened only to be read: the file stays exactly as it was. Reports go to
// `reports`.
class TableToRead {
  public:
    explicit TableToRead(Reports& reports);
    ~TableToRead();
    TableToRead(const TableToRead&) = delete;
    TableToRead& operator=(const TableToRead&) = delete;
    // False with the reason reported.
    bool Open(const std::string& file);
    dbf::TqdDBF& Table() { return table_; }

  private:
    Reports& reports_;
    dbf::TqdDBF table_;
};

// Opens `file` in place for writing; false with the reason reported.
bool OpenToWrite(const std::string& file, dbf::TqdDBF& table, Reports& reports);

// Loads record `recNo` (from 0); false when the file ends before its last byte.
bool LoadRecord(dbf::TqdDBF& table, std::int32_t recNo);

// The report of a file that holds only `loaded` of the `count` records its header counts.
std::string EndsBefore(std::int32_t loaded, std::int32_t count);

// Whether a field of the table names an index file.
bool HasIndexes(const dbf::TqdDBF& table);

// Whether the index files fields 1..fieldCount of `table` name may be written beside the
// table `file` (each its own, none the table or another table's); false with every
// refusal reported.
bool IndexFilesAllowed(const dbf::TqdDBF& table, int fieldCount, const std::string& file,
                       Reports& reports);

// The same for the index file of field `field` of the open table alone.
bool IndexFileAllowed(const dbf::TqdDBF& table, int field, const std::string& file,
                      Reports& reports);

// The index file names of fields 1..fieldCount, in field order.
std::vector<std::filesystem::path> IndexFileNames(const dbf::TqdDBF& table, int fieldCount);

// The number (from 1) of the field called `name`, letter case ignored; 0 when none is.
int FieldNumber(dbf::TqdDBF& table, const std::string& name, const TextCodec& codec);

// The record named by `text` (counted from 1) as the engine counts it (from 0);
// nullopt when `text` is no such number.
std::optional<std::int32_t> RecordIndex(const std::string& text);

}  // namespace vkm::dbftool
