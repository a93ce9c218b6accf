#pragma once
// Shared by the table tests: a private folder per test, raw file bytes, an event log,
// and tables of the program's two shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbf/TqdDBF.h"

namespace vkm::dbf::testing {

struct FieldDefinition {
    std::string name;
    char type;
    std::uint8_t length;
    std::uint8_t places = 0;
};

// The site register: OBJEKT C8, POPIS C22 and five F10.4 numbers, data length 80.
const std::vector<FieldDefinition>& SiteRegisterFields();
// The export of two channels: DATUM D8, CAS F6.2, DATA1 F8.3, DATA2 F8.3, data length 30.
const std::vector<FieldDefinition>& ExportFields();
std::uint16_t DataLength(const std::vector<FieldDefinition>& fields);

// Defines `fields` on `table` and creates the table at `path` (left closed).
void CreateTable(TqdDBF& table, const std::filesystem::path& path,
                 const std::vector<FieldDefinition>& fields);

// Paths as the table and the tool take them: UTF-8 on every system.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path FromUtf8(const std::string& utf8);

// FileName as the setter keeps `name`: ASCII letters lower-cased where file names
// ignore case (Windows), unchanged elsewhere.
std::string StoredFileName(const std::string& name);

// The names in `folder`, sorted, without the lock files beside tables (NAME.lck) that
// writers take turns on where the system cannot replace a file held open (Windows).
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// Overwrites one byte of a file, as another program would.
void PokeByte(const std::filesystem::path& path, std::size_t offset, std::uint8_t value);
std::uint8_t ByteAt(const std::filesystem::path& path, std::size_t offset);
// A table file's bytes without its date, which every writer stamps.
std::string Undated(std::string bytes);
// The local date and time of a file time.
std::tm LocalTime(std::filesystem::file_time_type time);

#ifndef _WIN32
// Waits until some handle waits for the writers' lock of `file` (a blocked request shows in
// /proc/locks as "->" with the file's inode number); a failure after a minute.
void AwaitWriterWaiting(const std::filesystem::path& file);

// Appends a record whose `field` is `value` to `table`; while the append holds the
// writers' turn, `during` starts on a thread of its own and the append goes on once some
// writer waits for its turn. Returns when `during` has ended.
void AppendWhile(const std::filesystem::path& table, const std::string& field,
                 const std::string& value, const std::function<void()>& during);
#endif

// Fixture: a fresh folder, and a table whose events and reports all go to `log`
// ("OnChange", "OnNavigate 5", "Error: Cannot open DBF file", ...). Its date is fixed.
class TableTest : public ::testing::Test {
  protected:
    TableTest();
    ~TableTest() override;

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    // Creates `fields` at `path`, sets FileName and opens; the log starts empty.
    void CreateAndOpen(const std::filesystem::path& path,
                       const std::vector<FieldDefinition>& fields);
    // Appends one record of the given field values, in field order.
    void AppendRow(const std::vector<std::string>& values);
    // The errors and warnings in the log.
    std::vector<std::string> Reports() const;

    std::filesystem::path dir_;
    std::vector<std::string> log_;
    TqdDBF table_;
};

inline constexpr TableDate kCreated{15, 3, 7};

}  // namespace vkm::dbf::testing
