// Writers of one table at the same time: two processes, a writer whose table file was
// replaced under it, and a writer failing while another waits for its turn.
#include <gmock/gmock.h>

#include <map>
#include <thread>

#include "FailingThreadFiles.h"
#include "MemoryTable.h"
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

// An index built by a table object opened before a pack: it is built in the writers' turn
// from the packed table, so it lists none of the records the pack removed and the next
// writer finds it whole (built from the old file, it listed records past the new end, and
// the next append failed with "Cannot open IDX").
TEST_F(WritersTest, AnIndexBuiltAfterAPackListsTheNewTablesRecords) {
    const auto path = Path("t.dbf");
    ASSERT_EQ(
        RunTool({"create", Utf8(path), "K:C:4:idx=K.IDX"}, "deleted,K\n,a\n*,b\n*,c\n,d\n").code,
        dbftool::kExitOk);
    TqdDBF opened;
    opened.SetFileName(Utf8(path));
    ASSERT_TRUE(opened.Open());
    const Outcome packed = RunTool({"pack", Utf8(path)});
#ifdef _WIN32
    if (packed.code != dbftool::kExitOk)
        GTEST_SKIP() << "there a table held open cannot be replaced: " << packed.err;
#endif
    ASSERT_EQ(packed.code, dbftool::kExitOk) << packed.err;
    opened.MakeIndex(Utf8(Path("K.IDX")), "K");
    opened.Close();
    EXPECT_EQ(ReadBytes(Path("K.IDX")).size(), 2u * 8);  // a and d, 4 + 4 bytes each
    const Outcome check = RunTool({"check", Utf8(path)});
    EXPECT_EQ(check.code, dbftool::kExitOk) << check.out << check.err;
    const Outcome appended = RunTool({"append", Utf8(path)}, "deleted,K\n,e\n");
    EXPECT_EQ(appended.code, dbftool::kExitOk) << appended.err;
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

// A write that fails after taking its turn, at any call from then on (the end mark, the
// lock flag cleared, the close among them), while another writer waits for that turn: the
// failure reaches the exit code, and the waiting writer then adds its record to a whole
// table and leaves the lock flag clear.
struct FailingWrite {
    std::string name;
    std::vector<std::string> args;  // the tool's words, "t" for the table, "in" for a file
    std::string input;
    std::string after;  // the table's contents once it succeeded, the waiting writer's W last
};

void PrintTo(const FailingWrite& write, std::ostream* out) {
    *out << write.name;
}

class FailingWriterTest : public TableTest, public ::testing::WithParamInterface<FailingWrite> {
  protected:
    // The table of MemoryTable.h on the disk: records A, B and a deleted C, indexed by K,
    // and memo entry 1.
    void PutTable() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::create_directories(dir_);
        WriteBytes(Path("in.txt"), "memo bytes");
        const Outcome created = RunTool({"create", Table(), "K:C:8:idx=K.IDX", "V:C:10"},
                                        "deleted,K,V\n,A,1\n,B,2\n*,C,3\n");
        ASSERT_EQ(created.code, 0) << created.err;
        ASSERT_EQ(RunTool({"memo", Table(), "store", "1", Utf8(Path("in.txt"))}).code, 0);
    }
    std::string Table() const { return Utf8(Path("t.dbf")); }
};

// The waiting writer: a program appending record W through the engine; whether it
// succeeded with nothing reported.
bool AppendW(const std::string& file) {
    TqdDBF table;
    bool reported = false;
    table.OnError = table.OnWarn = [&reported](TqdDBF&, const std::string&) { reported = true; };
    table.SetFileName(file);
    if (!table.Open()) return false;
    table.SetField("K", "W");
    table.SetField("V", "9");
    table.Append();
    table.Close();
    return !reported;
}

TEST_P(FailingWriterTest, TheFailureReachesTheExitCodeAndTheWaitingWriterFindsAWholeTable) {
    const FailingWrite& write = GetParam();
    std::vector<std::string> args = write.args;
    for (std::string& arg : args)
        arg = arg == "t" ? Table() : arg == "in" ? Utf8(Path("in.txt")) : arg;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("call " + std::to_string(k));
        ASSERT_NO_FATAL_FAILURE(PutTable());
        bool waiterWrote = false;
        std::thread waiter;
        std::unique_ptr<FailingThreadFiles> files;
        files = std::make_unique<FailingThreadFiles>(k, [&] {
            waiter = std::thread([&] { waiterWrote = AppendW(Table()); });
            files->WaitForAnotherWriter();
        });
        Outcome outcome{};
        {
            const UsingFiles using_(*files);
            outcome = RunTool(args, write.input);
            files->LetOthersGo();
            if (waiter.joinable()) waiter.join();
        }
        ASSERT_TRUE(waiterWrote) << "the waiting writer failed";
        EXPECT_EQ(ByteAt(Path("t.dbf"), layout::kLockFlag), 0) << "the lock flag is left set";
        EXPECT_EQ(CheckedOrRepaired(Table()), "");
        const std::string contents = Contents(Table());
        if (outcome.code == 0)
            EXPECT_EQ(contents, write.after) << outcome.err;
        else
            EXPECT_THAT(contents, ::testing::AnyOf(write.after, " A B W | 1")) << outcome.err;
        if (files->MustBeReported()) {
            EXPECT_NE(outcome.code, 0) << files->FailedCall() << " went unreported";
        }
        if (!files->Failed()) {
            EXPECT_EQ(outcome.code, 0) << outcome.err;
            return;
        }
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCall, FailingWriterTest,
    ::testing::Values(
        FailingWrite{"append", {"append", "t"}, "deleted,K,V\n,N,5\n", " A B N W | 1"},
        FailingWrite{"delete", {"delete", "t", "1"}, "", " B W | 1"},
        FailingWrite{"pack", {"pack", "t"}, "", " A B W | 1"},
        FailingWrite{"reindex", {"reindex", "t"}, "", " A B W | 1"},
        FailingWrite{"memo_store", {"memo", "t", "store", "2", "in"}, "", " A B W | 1 2"}),
    [](const ::testing::TestParamInfo<FailingWrite>& write) { return write.param.name; });

}  // namespace
}  // namespace vkm::dbf::testing
