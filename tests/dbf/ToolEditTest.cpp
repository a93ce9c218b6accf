// The table tool's writing commands: append, delete, undelete, pack and unlock.
#include <gmock/gmock.h>

#include "TableFixture.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;

// Runs the table tool's writing commands on small tables and checks the exit code, the messages
// and the bytes left on disk. Table builds each file with the tool's own create from kFields and,
// unless told otherwise, kRows, so a broken create upsets every test here. FlagOf and ByteAt then
// read single bytes without going through the tool. The refusal tests compare whole files before
// and after the command.
const std::vector<std::string> kFields = {"OBJEKT:C:6", "MNM:F:8:2", "DATUM:D:8"};
const std::string kRows =
    "deleted,OBJEKT,MNM,DATUM\n"
    ",ZDAR,1.5,20240307\n"
    "*,BRNO,-2,\n"
    ",JIHL,0.25,20231231\n";
// Header 32 + 3 descriptors + 0x0D; the deletion flag and 22 bytes of fields.
constexpr std::size_t kHeaderLength = 129;
constexpr std::size_t kRecordLength = 23;

class ToolEditTest : public TableTest {
  protected:
    // A table of kRows at `name`.
    std::filesystem::path Table(const std::string& name, const std::string& rows = kRows) {
        const auto file = Path(name);
        std::vector<std::string> args{"create", file.string()};
        args.insert(args.end(), kFields.begin(), kFields.end());
        const Outcome created = RunTool(args, rows);
        // EXPECT, not ASSERT: the fatal macros return without a value and do not compile in a
        // function that has to return one.
        EXPECT_EQ(created.code, dbftool::kExitOk) << created.err;
        return file;
    }
    // Record numbers count from 0 here but from 1 on the command line. The flag is the first byte
    // of a record, '*' for deleted and a blank otherwise: record 1 has it at 129 + 23 = 152.
    static char FlagOf(const std::filesystem::path& file, std::size_t recNo) {
        return static_cast<char>(ByteAt(file, kHeaderLength + recNo * kRecordLength));
    }
};

TEST_F(ToolEditTest, DeleteAndUndeleteMarkOneRecord) {
    const auto file = Table("t.dbf");
    struct Step {
        std::string command;
        std::string recordNumber;
        std::string flags;  // of the three records afterwards
    };
    // The steps build on each other, starting from the flags " * " of kRows. Undeleting record 3,
    // which is not deleted at that point, succeeds and changes nothing, just as the second delete
    // does.
    const Step steps[] = {
        {"delete", "1", "** "},   {"delete", "1", "** "},  // again: stays deleted
        {"undelete", "2", "*  "}, {"undelete", "3", "*  "}, {"delete", "3", "* *"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command + " " + step.recordNumber);
        const Outcome outcome = RunTool({step.command, file.string(), step.recordNumber});
        EXPECT_EQ(outcome.code, dbftool::kExitOk) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(std::string({FlagOf(file, 0), FlagOf(file, 1), FlagOf(file, 2)}), step.flags);
        EXPECT_EQ(ByteAt(file, layout::kLockFlag), 0);
    }
    // The values stay as they were.
    EXPECT_EQ(RunTool({"dump", file.string()}).out,
              "deleted,OBJEKT,MNM,DATUM\n*,ZDAR  ,     1.5,20240307\n,BRNO  ,      -2,        \n"
              "*,JIHL  ,    0.25,20231231\n");
}

TEST_F(ToolEditTest, RefusedChangesLeaveTheRecordsAlone) {
    const auto file = Table("t.dbf");
    const auto locked = Table("locked.dbf");
    // The flag is set once the table is built, and the copy for comparison is taken after that, so
    // a refused command that cleared the flag on its way out would be caught.
    PokeByte(locked, layout::kLockFlag, 1);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::string lockedMessage = "the table is locked: another program is writing it";
    // A number that cannot be read or is too large is a usage error; a well-formed one past the
    // end, such as 4 in a table of 3, is a failure that shows only against the table itself.
    const Case cases[] = {
        {{"delete", file.string(), "0"}, dbftool::kExitUsage, "0 is no record number (from 1)"},
        {{"undelete", file.string(), "x1"}, dbftool::kExitUsage, "x1 is no record number"},
        {{"delete", file.string(), "4"}, dbftool::kExitFailed, "no record 4 (the table has 3)"},
        {{"undelete", file.string(), "99999999999"}, dbftool::kExitUsage, "no record number"},
        {{"delete", Path("none.dbf").string(), "1"}, dbftool::kExitFailed, "no such file"},
        {{"delete", locked.string(), "1"}, dbftool::kExitFailed, lockedMessage},
        {{"undelete", locked.string(), "2"}, dbftool::kExitFailed, lockedMessage},
        {{"append", locked.string()}, dbftool::kExitFailed, lockedMessage},
        {{"pack", locked.string()}, dbftool::kExitFailed, lockedMessage},
    };
    const std::string before = Undated(ReadBytes(file));
    const std::string lockedBefore = Undated(ReadBytes(locked));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Every command gets this input, though only append has a use for it. The row itself is
        // acceptable, so the lock is what stops append.
        const Outcome outcome = RunTool(c.args, "deleted,OBJEKT,MNM,DATUM\n,X,1,\n");
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        EXPECT_EQ(Undated(ReadBytes(file)), before);
        EXPECT_EQ(Undated(ReadBytes(locked)), lockedBefore);
    }
}

TEST_F(ToolEditTest, AppendAddsCheckedRowsAfterTheRecords) {
    const auto file = Table("t.dbf");
    const Outcome appended =
        RunTool({"append", file.string()},
                "deleted,objekt,mnm,datum\n,OLOM,  3.75,20240229\n*,OPAVA,-1,\n");
    ASSERT_EQ(appended.code, dbftool::kExitOk) << appended.err;
    EXPECT_EQ(RunTool({"dump", file.string(), "--fields", "OBJEKT,DATUM"}).out,
              "deleted,OBJEKT,DATUM\n,ZDAR  ,20240307\n*,BRNO  ,        \n,JIHL  ,20231231\n"
              ",OLOM  ,20240229\n*,OPAVA ,        \n");
    const std::string bytes = ReadBytes(file);
    // The two new records push the end mark back: 129 + 5 * 23 + 1 = 245 bytes.
    EXPECT_EQ(bytes.size(), kHeaderLength + 5 * kRecordLength + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(ByteAt(file, layout::kLockFlag), 0);

    // Every row is checked before the first is written.
    const std::string before = Undated(ReadBytes(file));
    // A missing column, then a word where a number belongs, then month 13. In the last two inputs
    // the first row is good, so writing rows as they are read would leave it behind.
    for (const std::string rows :
         {"deleted,OBJEKT,MNM\n,A,1\n", "deleted,OBJEKT,MNM,DATUM\n,A,1,\n,B,x,\n",
          "deleted,OBJEKT,MNM,DATUM\n,A,1,\n,B,1,20241301\n"}) {
        SCOPED_TRACE(rows);
        const Outcome refused = RunTool({"append", file.string()}, rows);
        EXPECT_EQ(refused.code, dbftool::kExitFailed);
        EXPECT_EQ(Undated(ReadBytes(file)), before);
    }
}

TEST_F(ToolEditTest, PackWritesTheTableAnewWithoutDeletedRecords) {
    const auto file = Table("t.dbf");
    ASSERT_EQ(RunTool({"delete", file.string(), "3"}).code, dbftool::kExitOk);
    const Outcome packed = RunTool({"pack", file.string()});
    ASSERT_EQ(packed.code, dbftool::kExitOk) << packed.err;
    EXPECT_EQ(packed.out, "1 records kept, 2 deleted records removed\n");
    // Packing must give the same bytes as creating a table from the one surviving row.
    const auto expected = Table("expected.dbf", "deleted,OBJEKT,MNM,DATUM\n,ZDAR,1.5,20240307\n");
    EXPECT_EQ(Undated(ReadBytes(file)), Undated(ReadBytes(expected)));
    // Just t.dbf and expected.dbf remain, so pack leaves no working file behind.
    EXPECT_EQ(FolderNames(dir_).size(), 2u);
}

TEST_F(ToolEditTest, PackOfADamagedTableKeepsTheOldFile) {
    const auto file = Table("t.dbf");
    // The header now claims 5 records where the file holds 3, so pack fails on reading record 4
    // and must leave the old table in place.
    PokeByte(file, layout::kRecordCount, 5);
    const std::string before = Undated(ReadBytes(file));
    const Outcome packed = RunTool({"pack", file.string()});
    EXPECT_EQ(packed.code, dbftool::kExitFailed);
    EXPECT_EQ(packed.err, "vkm-dbf: " + file.string() + ": the file ends before record 4 of 5\n");
    EXPECT_EQ(Undated(ReadBytes(file)), before);  // the lock flag is clear again too
    EXPECT_EQ(FolderNames(dir_).size(), 1u);
}

TEST_F(ToolEditTest, UnlockClearsTheFlagOnlyWhenConfirmed) {
    const auto file = Table("t.dbf");
    const std::string file_ = file.string();
    struct Step {
        std::vector<std::string> args;
        std::uint8_t flagBefore;
        int code;
        std::string out;
        std::string err;
        std::uint8_t flagAfter;
    };
    const Step steps[] = {
        {{"unlock", file_}, 0, dbftool::kExitOk, "the table is not locked\n", "", 0},
        {{"unlock", file_},
         1,
         dbftool::kExitUsage,
         "",
         "vkm-dbf: " + file_ +
             ": the table is locked; if no program is writing it, clear the flag with vkm-dbf "
             "unlock --yes FILE\n",
         1},
        {{"unlock", "--yes", file_}, 1, dbftool::kExitOk, "", "", 0},
        {{"unlock", file_, "--yes"}, 0, dbftool::kExitOk, "the table is not locked\n", "", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::PrintToString(step.args));
        // Setting the flag afresh makes the steps independent of one another.
        PokeByte(file, layout::kLockFlag, step.flagBefore);
        const std::string before = ReadBytes(file);
        const Outcome outcome = RunTool(step.args);
        EXPECT_EQ(outcome.code, step.code);
        EXPECT_EQ(outcome.out, step.out);
        EXPECT_EQ(outcome.err, step.err);
        EXPECT_EQ(ByteAt(file, layout::kLockFlag), step.flagAfter);
        std::string after = ReadBytes(file);
        // The flag is put back in the copy so that the comparison covers all the other bytes.
        after[layout::kLockFlag] = static_cast<char>(step.flagBefore);
        EXPECT_EQ(after, before);  // nothing else changes, not even the date
    }
    const auto notATable = Path("note.txt");
    // With --yes given, only a look at the contents can refuse this file. It holds no zero byte,
    // so a cleared flag would show.
    WriteBytes(notATable, std::string(40, '\x01'));
    const Outcome refused = RunTool({"unlock", "--yes", notATable.string()});
    EXPECT_EQ(refused.code, dbftool::kExitFailed);
    EXPECT_EQ(ReadBytes(notATable), std::string(40, '\x01'));
}

}  // namespace
}  // namespace vkm::dbf::testing
