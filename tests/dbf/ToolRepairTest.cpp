// The table tool on damage: check finds what repair mends, and writes that fail half way
// (the disk full) leave the table and its index whole, saying what was written.
#include <gmock/gmock.h>

#include "TableFixture.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"
#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// K C1 with the index K.IDX: header 65 bytes, records of 2, index entries of 5.
constexpr int kRows = 30;
// 32 bytes of file header, one descriptor of 32 and the byte that ends the descriptors: 32 + 32 +
// 1.
constexpr std::size_t kHeaderLength = 65;
// The deletion flag and the one character of K.
constexpr std::size_t kRecordLength = 2;
// The key comes last in an entry, at byte 4, after four bytes for the record.
constexpr std::size_t kEntryLength = 5;

// Each test starts from a whole table and index of known sizes, so it can work out offsets and
// size caps from the constants above.
class ToolRepairTest : public TableTest {
  protected:
    // Also called directly by WritesThatFailLeaveTableAndIndexWhole, to get a fresh table for each
    // of its cases.
    void SetUp() override {
        std::string rows = "deleted,K\n";
        // Steps of 7 through 26 letters put the keys out of order, so the index differs from the
        // record order. The first 26 keys are distinct; records 27 to 30 repeat a, h, o and v, so
        // duplicate keys are covered too.
        for (int i = 0; i < kRows; ++i) rows += "," + std::string(1, char('a' + i * 7 % 26)) + "\n";
        const Outcome created = RunTool({"create", Utf8(table()), "K:C:1:idx=k"}, rows);
        ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
        // 65 + 30 * 2 + 1 = 126 bytes, the last one being the end mark.
        ASSERT_EQ(ReadBytes(table()).size(), kHeaderLength + kRows * kRecordLength + 1);
        ASSERT_EQ(ReadBytes(index()).size(), kRows * kEntryLength);
    }
    std::filesystem::path table() const { return Path("t.dbf"); }
    std::filesystem::path index() const { return Path("K.IDX"); }
    Outcome Check() { return RunTool({"check", Utf8(table())}); }
};

// Every case damages the same good table or index in one way. Check must name the damage, and
// repair must bring back the good bytes of both files whichever of them was hurt.
TEST_F(ToolRepairTest, CheckFindsWhatRepairMends) {
    // Cut before the end mark, so that each case supplies its own tail.
    const std::string records = ReadBytes(table()).substr(0, kHeaderLength + kRows * kRecordLength);
    const std::string entries = ReadBytes(index());
    // Sets only the lowest byte of the count, which is enough for counts this small. With kRows
    // and the tail 0x1A it gives the undamaged table again.
    const auto withCount = [&](std::uint8_t count, const std::string& tail) {
        std::string bytes = records + tail;
        bytes[layout::kRecordCount] = static_cast<char>(count);
        return bytes;
    };
    // An empty index stands for a missing index file.
    struct Case {
        const char* label;
        std::string table;
        std::string index;
        std::string finding;
    };
    std::string swapped = entries;
    // Exchanges the first and the last entry whole: key a now stands at the end and key z at the
    // front, though each entry still fits its record.
    std::swap_ranges(swapped.begin(), swapped.begin() + kEntryLength, swapped.end() - kEntryLength);
    std::string rekeyed = entries;
    // The first entry is record 1 under a. Calling it b keeps the entries in order, because the
    // next key is a or higher only until b; what is wrong is the key itself.
    rekeyed[4] = rekeyed[4] == 'a' ? 'b' : 'a';
    const Case cases[] = {
        {"count above the records", withCount(33, "\x1A"), entries,
         "record count    damaged: 33 counted, 30 whole records held"},
        {"count below the records", withCount(28, "\x1A"), entries,
         "record count    damaged: 28 counted, 30 whole records held"},
        {"end mark missing", withCount(kRows, ""), entries, "end mark        damaged: missing"},
        {"half a record after the records", withCount(kRows, " "), entries,
         "end mark        damaged: 1 byte after the last whole record"},
        {"end mark counted as a record", withCount(kRows + 1, "\x1A "), entries,
         "damaged: 31 counted, 30 whole records held"},
        {"index missing", withCount(kRows, "\x1A"), "", "index K.IDX     damaged: is missing"},
        {"index out of order", withCount(kRows, "\x1A"), swapped, "is out of order"},
        {"index under a wrong key", withCount(kRows, "\x1A"), rekeyed,
         "lists record 1 under a key it does not have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(table(), c.table);
        // The round before left a good index here, which would hide the case of the missing one.
        std::filesystem::remove(index());
        if (!c.index.empty()) WriteBytes(index(), c.index);
        const Outcome found = Check();
        EXPECT_EQ(found.code, dbftool::kExitFailed);
        EXPECT_THAT(found.out, HasSubstr(c.finding));

        const Outcome repaired = RunTool({"repair", Utf8(table())});
        EXPECT_EQ(repaired.code, dbftool::kExitOk) << repaired.err;
        EXPECT_THAT(repaired.out, HasSubstr("the old file is kept as " + Utf8(table()) + ".bak"));
        // The kept file must be the damaged table byte for byte, so that nothing is lost by a
        // repair.
        EXPECT_EQ(ReadBytes(Path("t.dbf.bak")), c.table);
        // Removed so that the next round finds only the copy made by its own repair.
        std::filesystem::remove(Path("t.dbf.bak"));
        const Outcome whole = Check();
        EXPECT_EQ(whole.code, dbftool::kExitOk) << whole.out;
        // Repair writes the table anew, so the date of last update is left out of the comparison.
        EXPECT_EQ(Undated(ReadBytes(table())), Undated(withCount(kRows, "\x1A")));
        EXPECT_EQ(ReadBytes(index()), entries);
    }
}

TEST_F(ToolRepairTest, ALockedTableIsReportedAndLeftAlone) {
    PokeByte(table(), layout::kLockFlag, 1);
    // Read after the flag is set, so the comparison below also proves that repair did not clear
    // it.
    const std::string before = ReadBytes(table());
    const Outcome found = Check();
    EXPECT_EQ(found.code, dbftool::kExitOk);  // a lock is no damage
    EXPECT_THAT(found.out, HasSubstr("lock flag       set: a writer holds the table"));
    const Outcome refused = RunTool({"repair", Utf8(table())});
    EXPECT_EQ(refused.code, dbftool::kExitFailed);
    EXPECT_THAT(refused.err, HasSubstr("the table is locked"));
    EXPECT_EQ(ReadBytes(table()), before);
    EXPECT_FALSE(std::filesystem::exists(Path("t.dbf.bak")));
}

#ifndef _WIN32
// Each command runs with a cap on the size of the files it writes, as on a full disk.
TEST_F(ToolRepairTest, WritesThatFailLeaveTableAndIndexWhole) {
    struct Case {
        const char* label;
        std::vector<std::string> before;  // run first, without a cap
        std::vector<std::string> command;
        // In bytes, for any file the command writes. Record 30 starts at 65 + 29 * 2 = 123, beyond
        // a cap of 100. Record 31 would end at 127, beyond 126. With 140 the grown table of 128
        // bytes fits, but an index of 31 * 5 = 155 does not.
        rlim_t cap;
        std::vector<std::string> messages;
        int recordsAfter;
        const char* finding;  // of check afterwards; empty when the table is whole
    };
    const std::string file = Utf8(table());
    const Case cases[] = {
        {"append: the record cannot be written",
         {},
         {"append", file},
         126,
         {"Error writing table", "no row was appended"},
         kRows,
         ""},
        {"undelete: the record cannot be written",
         {"delete", file, "30"},
         {"undelete", file, "30"},
         100,
         {"Error writing table", "record 30 was not changed"},
         kRows,
         ""},
        {"delete: the record cannot be written",
         {},
         {"delete", file, "30"},
         100,
         {"Cannot delete item", "record 30 was not changed"},
         kRows,
         ""},
        {"append: the record is written, its index cannot be",
         {},
         {"append", file},
         140,
         {"Cannot open IDX \"K.IDX\"", "all 1 rows were appended (the last as record 31)",
          "vkm-dbf reindex mends it"},
         kRows + 1,
         "does not list record 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A case may add a record or change a flag, so the next one needs a new table.
        SetUp();
        if (!c.before.empty()) {
            ASSERT_EQ(RunTool(c.before).code, dbftool::kExitOk);
        }
        // Taken after the preparing command: for undelete, the state to keep is the one with
        // record 30 deleted.
        const std::string tableBefore = Undated(ReadBytes(table()));
        const std::string indexBefore = ReadBytes(index());
        Outcome outcome{};
        {
            // The cap ends with this block, before the checks below run.
            test::FileSizeLimit disk(c.cap);
            outcome = RunTool(c.command, "deleted,K\n,z\n");
        }
        EXPECT_EQ(outcome.code, dbftool::kExitFailed);
        for (const std::string& message : c.messages) EXPECT_THAT(outcome.err, HasSubstr(message));
        // A failed write must not be reported as another writer's lock.
        EXPECT_THAT(outcome.err, Not(HasSubstr("locked")));
        EXPECT_EQ(ReadBytes(index()), indexBefore);
        // Where the record did get in, the table has rightly changed and only its count is
        // compared.
        if (c.recordsAfter == kRows) {
            EXPECT_EQ(Undated(ReadBytes(table())), tableBefore);
        }
        EXPECT_EQ(ByteAt(table(), layout::kRecordCount), c.recordsAfter);
        const Outcome checked = Check();
        EXPECT_EQ(checked.code, *c.finding ? dbftool::kExitFailed : dbftool::kExitOk);
        EXPECT_THAT(checked.out, HasSubstr(c.finding));
    }
}
#endif

// A damaged header may give two fields one name: each index is built from the field that
// names it, as check reads it, so that check passes after reindex.
TEST_F(ToolRepairTest, ReindexBuildsEachIndexFromItsOwnFieldWhereNamesRepeat) {
    // Two fields of different type and content, with only the second one indexed: an index built
    // by looking up the name would take its keys from the first.
    const auto file = Utf8(Path("two.dbf"));
    const Outcome created =
        RunTool({"create", file, "A:C:3", "B:N:4:idx=B.IDX"}, "deleted,A,B\n,x,1\n,y,22\n");
    ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
    // The name opens a descriptor, so this is the first letter of the second field's name.
    const std::size_t secondName = layout::kHeaderSize + layout::kDescriptorSize;
    PokeByte(Path("two.dbf"), secondName, 'A');  // field B is named A too

    const Outcome reindexed = RunTool({"reindex", file});
    EXPECT_EQ(reindexed.code, dbftool::kExitOk) << reindexed.err;
    const Outcome checked = RunTool({"check", file});
    EXPECT_EQ(checked.code, dbftool::kExitOk) << checked.out;
}

}  // namespace
}  // namespace vkm::dbf::testing
