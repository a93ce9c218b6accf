// Writers of one table at the same time: two processes, and a writer whose table file was
// replaced under it.
#include <gmock/gmock.h>

#include <map>
#include <thread>

#include "TableFixture.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

class WritersTest : public TableTest {};

// Rows "<writer><n>" for n = 1..count, as the tool's append reads them.
std::string Rows(char writer, int count) {
    std::string rows = "deleted,ROW\n";
    for (int n = 1; n <= count; ++n)
        rows += "," + std::string(1, writer) + std::to_string(n) + "\n";
    return rows;
}

// Two vkm-dbf append runs on one table. Both are started and have read nothing until
// their input ends at the same moment, so their appends run side by side; every row of
// both must be in the table exactly once.
TEST_F(WritersTest, TwoProcessesAppendingLoseNoRecord) {
    const auto file = Path("t.dbf");
    ASSERT_EQ(RunTool({"create", Utf8(file), "ROW:C:6"}, "deleted,ROW\n").code, dbftool::kExitOk);
    constexpr int kRowsEach = 1000;
    const std::string command = ShellQuoted(ToolExecutable()) + " append " + ShellQuoted(file);
    PipedRun first(command);
    PipedRun second(command);
    ASSERT_TRUE(first.Started() && second.Started());
    first.Write(Rows('a', kRowsEach));
    second.Write(Rows('b', kRowsEach));
    int firstCode = -1;
    int secondCode = -1;
    std::thread other([&] { secondCode = second.Finish(); });
    firstCode = first.Finish();
    other.join();
    EXPECT_EQ(firstCode, dbftool::kExitOk);
    EXPECT_EQ(secondCode, dbftool::kExitOk);

    std::map<std::string, int> seen;
    const Outcome dumped = RunTool({"dump", Utf8(file)});
    ASSERT_EQ(dumped.code, dbftool::kExitOk) << dumped.err;
    std::istringstream lines(dumped.out);
    std::string line;
    std::getline(lines, line);  // the field names
    while (std::getline(lines, line)) ++seen[line];
    std::map<std::string, int> expected;
    for (const char writer : {'a', 'b'})
        for (int n = 1; n <= kRowsEach; ++n) {
            std::string row = std::string(1, writer) + std::to_string(n);
            expected["," + row + std::string(6 - row.size(), ' ')] = 1;
        }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ByteAt(file, layout::kLockFlag), 0);
    EXPECT_EQ(ReadBytes(file).back(), '\x1A');
}

// Another program puts a new table in place of the one a writer has open, as pack does.
// A record number of the old file means nothing in the new one: Post and Delete write to
// neither file. A new record depends on no number: it goes to the new table when that has
// the same fields, and nowhere when it has others.
TEST_F(WritersTest, AWriterRefusesRecordsOfAReplacedTableAndAppendsToTheNewOne) {
    const auto path = Path("t.dbf");
    for (const bool sameFields : {true, false}) {
        SCOPED_TRACE(sameFields ? "same fields" : "other fields");
        CreateAndOpen(path, ExportFields());
        AppendRow({"20240307", "1.00", "2.5", "3.5"});
        TqdDBF other;
        CreateTable(other, Path("new.dbf"), sameFields ? ExportFields() : SiteRegisterFields());
        std::error_code error;
        std::filesystem::rename(Path("new.dbf"), path, error);
        if (error)
            GTEST_SKIP() << "this system keeps the name of an open file: " << error.message();
        const std::string replacement = ReadBytes(path);
        log_.clear();
        EXPECT_EQ(table_.Post(0), kWriteRefused);
        EXPECT_EQ(table_.Delete(0), kWriteRefused);
        EXPECT_EQ(ReadBytes(path), replacement);
        AppendRow({"20240308", "1.00", "2.5", "3.5"});
        table_.Close();                                  // the old file's end mark is not put back
        const std::size_t refused = sameFields ? 2 : 3;  // Append too
        EXPECT_EQ(Reports(),
                  std::vector<std::string>(refused, "Error: Table file replaced since Open"));
        EXPECT_EQ(ByteAt(path, layout::kRecordCount), sameFields ? 1 : 0);
        if (!sameFields) {
            EXPECT_EQ(ReadBytes(path), replacement);
        }
    }
}

// A handler writes the table through a second table object while a write of it runs: the
// second meets the lock flag and refuses, instead of waiting for the writers' lock of its
// own thread, which would never come.
TEST_F(WritersTest, AHandlerWritingTheSameTableIsRefusedNotLeftWaiting) {
    const auto path = Path("t.dbf");
    CreateAndOpen(path, ExportFields());
    AppendRow({"20240307", "1.00", "2.5", "3.5"});
    TqdDBF second;
    second.SetFileName(Utf8(path));
    ASSERT_TRUE(second.Open());
    bool added = false;
    second.OnAdded = [&added](TqdDBF&) { added = true; };
    table_.OnChanged = [&second](TqdDBF&) { second.Append(); };
    EXPECT_EQ(table_.Post(0), kRecordWritten);
    EXPECT_FALSE(added);
    EXPECT_EQ(ByteAt(path, layout::kRecordCount), 1);
}

}  // namespace
}  // namespace vkm::dbf::testing
