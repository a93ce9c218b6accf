/*
 * Builds the private folder, the table files and the event log that table tests check against. The
 * fixture's constructor makes the folder and hooks the table's events to the log; `CreateAndOpen`
 * then defines, creates and opens a table and empties the log, and `AppendRow` fills it. The byte
 * helpers go to the file by path, past the table object, so a test can compare what was written or
 * play another program. On systems other than Windows, `AppendWhile` and `AwaitWriterWaiting`
 * stage two writers at once by watching the kernel's lock list.
 */
#include "TableFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "dbf/DbfLayout.h"
#include "dbf/TableText.h"

namespace vkm::dbf::testing {

const std::vector<FieldDefinition>& SiteRegisterFields() {
    static const std::vector<FieldDefinition> fields = {
        {"OBJEKT", 'C', 8}, {"POPIS", 'C', 22}, {"MNM", 'F', 10, 4}, {"HLZAP", 'F', 10, 4},
        {"1M", 'F', 10, 4}, {"T0", 'F', 10, 4}, {"T10", 'F', 10, 4}};
    return fields;
}

const std::vector<FieldDefinition>& ExportFields() {
    static const std::vector<FieldDefinition> fields = {
        {"Datum", 'D', 8}, {"Cas", 'F', 6, 2}, {"Data1", 'F', 8, 3}, {"Data2", 'F', 8, 3}};
    return fields;
}

// Adds up the field widths alone: the export fields give 8 + 6 + 8 + 8 = 30, while a record in the
// file takes 31 bytes, its first being the deletion mark.
std::uint16_t DataLength(const std::vector<FieldDefinition>& fields) {
    unsigned sum = 0;
    for (const auto& f : fields) sum += f.length;
    return static_cast<std::uint16_t>(sum);
}

// Fields are numbered from 1. A failed ASSERT returns from this helper only: no table gets
// created, but the calling test runs on.
void CreateTable(TqdDBF& table, const std::filesystem::path& path,
                 const std::vector<FieldDefinition>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        ASSERT_TRUE(table.DefineField(static_cast<std::uint8_t>(i + 1), f.name, f.type, f.length,
                                      f.places, "", TFieldReq::dbfDuplicates,
                                      TSortByIndex::dbfAscending));
    }
    table.CreateTable(Utf8(path), DataLength(fields), static_cast<std::uint16_t>(fields.size()));
}

std::string Utf8(const std::filesystem::path& path) {
    return Utf8FromPath(path);
}

std::filesystem::path FromUtf8(const std::string& utf8) {
    return PathFromUtf8(utf8);
}

std::string StoredFileName(const std::string& name) {
#ifdef _WIN32
    return text::LowerAscii(name);
#else
    return name;
#endif
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".lck") names.push_back(Utf8(entry.path().filename()));
    // A directory iterator gives names in no set order, so they are sorted before tests compare
    // them.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string, not as a failure.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PokeByte(const std::filesystem::path& path, std::size_t offset, std::uint8_t value) {
    // Opening with `in` as well as `out` keeps the contents; `out` alone would empty the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(static_cast<char>(value));
}

// Gives 0xFF past the end or for a file that cannot be read, which looks the same as a stored
// 0xFF.
std::uint8_t ByteAt(const std::filesystem::path& path, std::size_t offset) {
    const std::string bytes = ReadBytes(path);
    return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0xFF;
}

std::string Undated(std::string bytes) {
    // Three bytes replace three, so later offsets still hold; shorter input comes back unchanged.
    if (bytes.size() >= 4) bytes.replace(layout::kYear, 3, "ddd");
    return bytes;
}

std::tm LocalTime(std::filesystem::file_time_type time) {
    // File times may count from another epoch than the system clock, so they are converted before
    // `to_time_t`, which drops the part below a second.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::filesystem::file_time_type::clock::to_sys(time)));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

TableTest::TableTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Random part: builds of several configurations may run the same test at once.
    std::random_device random;
    // `create_directories` returns false when the folder already exists, so another number is
    // drawn; other failures throw and end the loop.
    do {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("vkm-dbf-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(random()));
    } while (!std::filesystem::create_directories(dir_));

    table_.Today = [] { return kCreated; };
    // Handlers keep `this` through their copy of `note`. `log_` is declared before `table_` and so
    // outlives it.
    auto note = [this](const std::string& entry) { log_.push_back(entry); };
    table_.OnError = [note](TqdDBF&, const std::string& m) { note("Error: " + m); };
    table_.OnWarn = [note](TqdDBF&, const std::string& m) { note("Warning: " + m); };
    table_.OnPassword = [note](TqdDBF&, std::string&) { note("OnPassword"); };
    table_.OnOpened = [note](TqdDBF&, bool ok) { note(ok ? "OnOpened true" : "OnOpened false"); };
    table_.OnClosed = [note](TqdDBF&) { note("OnClosed"); };
    table_.OnLoaded = [note](TqdDBF&) { note("OnLoaded"); };
    table_.OnNavigate = [note](TqdDBF&, std::int32_t at) {
        note("OnNavigate " + std::to_string(at));
    };
    table_.OnActualize = [note](TqdDBF&, TPostAct act) {
        note(act == TPostAct::dbfNew ? "OnActualize new" : "OnActualize update");
    };
    // The cancel flag is left as it came, so writes go ahead; a test that wants to cancel sets its
    // own handler.
    table_.OnChange = [note](TqdDBF&, bool&) { note("OnChange"); };
    table_.OnChanged = [note](TqdDBF&) { note("OnChanged"); };
    table_.OnAdded = [note](TqdDBF&) { note("OnAdded"); };
    table_.OnDelete = [note](TqdDBF&, bool&) { note("OnDelete"); };
    table_.OnDeleted = [note](TqdDBF&) { note("OnDeleted"); };
}

TableTest::~TableTest() {
    // Closed first because Windows does not remove a file held open; the `error_code` overload
    // keeps the destructor from throwing.
    if (table_.FileIsOpen()) table_.Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void TableTest::CreateAndOpen(const std::filesystem::path& path,
                              const std::vector<FieldDefinition>& fields) {
    CreateTable(table_, path, fields);
    table_.SetFileName(Utf8(path));
    ASSERT_TRUE(table_.Open());
    log_.clear();
}

void TableTest::AppendRow(const std::vector<std::string>& values) {
    // Stops at the shorter of fields and values; fields without a value keep what the buffer held.
    for (int i = 1; i <= table_.FieldCount() && i <= static_cast<int>(values.size()); ++i)
        table_.SetField(table_.FieldDef(i).Name(), values[static_cast<std::size_t>(i - 1)]);
    table_.Append();
}

std::vector<std::string> TableTest::Reports() const {
    std::vector<std::string> reports;
    for (const auto& entry : log_)
        if (entry.starts_with("Error: ") || entry.starts_with("Warning: "))
            reports.push_back(entry);
    return reports;
}

#ifndef _WIN32
void AwaitWriterWaiting(const std::filesystem::path& file) {
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The colon and blank bound the number, so inode 12 matches neither 112 nor 123.
    const std::string inode = ":" + std::to_string(status.st_ino) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        // Opened anew each round, as the list must be read afresh to show a new waiter.
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
                return;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no writer ever waited";
        std::this_thread::yield();
    }
}

void AppendWhile(const std::filesystem::path& table, const std::string& field,
                 const std::string& value, const std::function<void()>& during) {
    TqdDBF appender;
    appender.SetFileName(Utf8(table));
    ASSERT_TRUE(appender.Open());
    std::thread other;
    // Runs inside `Append`, before the record is written. The append stays held here until the
    // other thread's writer is seen waiting.
    appender.OnActualize = [&](TqdDBF&, TPostAct) {
        other = std::thread(during);
        AwaitWriterWaiting(table);
    };
    appender.SetField(field, value);
    appender.Append();
    appender.Close();
    // Joined only after the append has ended: waiting for `during` inside the handler would
    // deadlock, since its writer needs the turn held there.
    other.join();
}
#endif

}  // namespace vkm::dbf::testing
