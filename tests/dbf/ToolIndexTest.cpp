// The table tool's index and file-store commands: index, reindex, search, memo, and the
// writing commands keeping the index files in step.
#include <gmock/gmock.h>

#include <chrono>
#include <ctime>
#include <map>
#include <sstream>

#include "TableFixture.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;

// An index entry: the record number (4 bytes, little-endian) and the full-width key.
std::string Entry(char recNo, const std::string& key) {
    // Record numbers count from 0, one less than on the command line, and must stay below 128 here
    // to fit a signed char. Entry(1, "a   ") is 8 bytes: 1, three zeros, then the key padded with
    // blanks to the field width.
    return std::string(1, recNo) + std::string(3, '\0') + key;
}

class ToolIndexTest : public TableTest {
  protected:
    // OBJEKT C4 with the index file OBJ.IX, and MNM F6.2 without one.
    std::filesystem::path Table(const std::string& rows, const std::string& index = "idx=obj.ix") {
        // The name is fixed, so a test gets one such table. The index name is given as obj.ix but
        // stored in capitals, which is why the tests look for OBJ.IX.
        const auto file = Path("t.dbf");
        const Outcome created =
            RunTool({"create", file.string(), "OBJEKT:C:4:" + index, "MNM:F:6:2"},
                    "deleted,OBJEKT,MNM\n" + rows);
        EXPECT_EQ(created.code, dbftool::kExitOk) << created.err;
        return file;
    }
};

TEST_F(ToolIndexTest, IndexWritesTheKeysInOrder) {
    // create has already written OBJ.IX without the deleted row; index builds it again from all
    // three records.
    const auto file = Table(",B,1\n,a,2\n*,C,3\n");
    const Outcome named = RunTool({"index", file.string(), "objekt"});
    ASSERT_EQ(named.code, dbftool::kExitOk) << named.err;
    // Letter case is ignored in the order; deleted records are indexed too.
    const std::string ascending = Entry(1, "a   ") + Entry(0, "B   ") + Entry(2, "C   ");
    EXPECT_EQ(ReadBytes(Path("OBJ.IX")), ascending);

    const auto other = Path("other.idx");
    const Outcome given = RunTool({"index", file.string(), "OBJEKT", other.string()});
    ASSERT_EQ(given.code, dbftool::kExitOk) << given.err;
    EXPECT_EQ(ReadBytes(other), ascending);

    // A field without an index of its own, into the file given.
    const Outcome byNumber = RunTool({"index", file.string(), "MNM", other.string()});
    ASSERT_EQ(byNumber.code, dbftool::kExitOk) << byNumber.err;
    // Number keys are the field's 6 characters, right-aligned, so an entry is 10 bytes; the
    // earlier 8-byte entries of other.idx are all gone.
    EXPECT_EQ(ReadBytes(other), Entry(0, "     1") + Entry(1, "     2") + Entry(2, "     3"));
}

#ifndef _WIN32
// index started while an append holds the writers' turn waits for it, and files the record
// it added (the appender here leaves the index to others).
TEST_F(ToolIndexTest, IndexWaitsForAnAppendAndFilesItsRecord) {
    const auto file = Table(",B,1\n,a,2\n");
    Outcome indexed{};
    // The lambda runs index during the append of "c". Had index read the table at once, it would
    // have seen two records; the third entry shows that it waited.
    AppendWhile(file, "OBJEKT", "c", [&] {
        indexed = RunTool({"index", file.string(), "OBJEKT"});
    });
    ASSERT_EQ(indexed.code, dbftool::kExitOk) << indexed.err;
    EXPECT_EQ(ReadBytes(Path("OBJ.IX")), Entry(1, "a   ") + Entry(0, "B   ") + Entry(2, "c   "));
}
#endif

// create builds the index files from all its rows, then marks the deleted rows, which
// leave the index files; their fields stay as given.
TEST_F(ToolIndexTest, CreateLeavesItsDeletedRowsOutOfTheIndex) {
    const auto file = Table("*,D,1\n,B,2\n*,a,3\n,C,4\n");
    // Deleted rows keep their place in the table, so the two live ones are records 1 and 3, not 0
    // and 1.
    EXPECT_EQ(ReadBytes(Path("OBJ.IX")), Entry(1, "B   ") + Entry(3, "C   "));
    const Outcome dumped = RunTool({"dump", file.string()});
    ASSERT_EQ(dumped.code, dbftool::kExitOk) << dumped.err;
    EXPECT_EQ(dumped.out,
              "deleted,OBJEKT,MNM\n*,D   ,     1\n,B   ,     2\n*,a   ,     3\n,C   ,     4\n");
}

TEST_F(ToolIndexTest, IndexRefusals) {
    // Equal keys in a unique index, written past the index as another program may have.
    const auto file = Path("t.dbf");
    table_.DefineField(1, "OBJEKT", 'C', 4, 0, "obj.ix", TFieldReq::dbfUnique,
                       TSortByIndex::dbfAscending);
    table_.DefineField(2, "MNM", 'F', 6, 2, "", TFieldReq::dbfUnique, TSortByIndex::dbfAscending);
    // 10 is the width of both fields, 4 + 6. CreateTable leaves the table closed, so it has to be
    // opened before rows can go in.
    table_.CreateTable(file.string(), 10, 2);
    table_.SetFileName(file.string());
    ASSERT_TRUE(table_.Open());
    AppendRow({"B", "1"});
    AppendRow({"b", "2"});
    table_.Close();
    // "B" and "b" count as equal keys because letter case is ignored. The command fails, yet the
    // index file is still written with the key that fits.
    const Outcome duplicate = RunTool({"index", file.string(), "OBJEKT"});
    EXPECT_EQ(duplicate.code, dbftool::kExitFailed);
    EXPECT_EQ(duplicate.err, "vkm-dbf: " + file.string() + ": Duplicate in Unique\n");
    EXPECT_EQ(ReadBytes(Path("OBJ.IX")), Entry(0, "B   "));  // the second is left out

    // create refuses such rows and leaves neither table nor index file.
    const auto refused = Path("refused.dbf");
    const Outcome created =
        RunTool({"create", refused.string(), "K:C:1:idx=k.ix:unique"}, "deleted,K\n,a\n,A\n");
    EXPECT_EQ(created.code, dbftool::kExitFailed);
    EXPECT_THAT(created.err, HasSubstr("Duplicate in Unique"));
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_FALSE(std::filesystem::exists(Path("K.IX")));
    // An older index file of the name stays as it was, and no scratch folder is left.
    const std::string older = ReadBytes(Path("OBJ.IX"));
    // OBJ.IX belongs to t.dbf and was there first, so the failed create may neither overwrite it
    // nor remove it while clearing up after itself.
    const Outcome over =
        RunTool({"create", refused.string(), "K:C:4:idx=obj.ix:unique"}, "deleted,K\n,a\n,A\n");
    EXPECT_EQ(over.code, dbftool::kExitFailed);
    EXPECT_EQ(ReadBytes(Path("OBJ.IX")), older);
    EXPECT_FALSE(std::filesystem::exists(refused));
    // rfind with position 0 tests for a prefix: it gives 0 only for names that begin with
    // .refused.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".refused", 0), 0u) << entry.path();

    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"index", file.string(), "HLOUBKA"}, "no field HLOUBKA"},
        {{"index", file.string(), "MNM"}, "field MNM names no index file; give one as IDXFILE"},
        {{"index", Path("none.dbf").string(), "OBJEKT"}, "no such file"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, dbftool::kExitFailed);
        EXPECT_THAT(outcome.err, HasSubstr(message));
    }
}

TEST_F(ToolIndexTest, WritingCommandsKeepTheIndexInStep) {
    const auto file = Table(",B,1\n,a,2\n");
    const auto index = Path("OBJ.IX");
    EXPECT_EQ(ReadBytes(index), Entry(1, "a   ") + Entry(0, "B   "));  // written by create
    struct Step {
        std::vector<std::string> args;
        std::string input;
        std::string entries;
    };
    // Each step continues from the one before. The commands count records from 1 and the entries
    // from 0, so delete 1 removes Entry(0, ...) and undelete puts it back in its sorted place.
    // Pack drops "a", number 1, and "A0" moves up from 2 to 1.
    const Step steps[] = {
        {{"append", file.string()},
         "deleted,OBJEKT,MNM\n,A0,3\n",
         Entry(1, "a   ") + Entry(2, "A0  ") + Entry(0, "B   ")},
        {{"delete", file.string(), "1"}, "", Entry(1, "a   ") + Entry(2, "A0  ")},
        {{"undelete", file.string(), "1"},
         "",
         Entry(1, "a   ") + Entry(2, "A0  ") + Entry(0, "B   ")},
        {{"delete", file.string(), "2"}, "", Entry(2, "A0  ") + Entry(0, "B   ")},
        {{"pack", file.string()}, "", Entry(1, "A0  ") + Entry(0, "B   ")},  // numbered anew
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::PrintToString(step.args));
        const Outcome outcome = RunTool(step.args, step.input);
        EXPECT_EQ(outcome.code, dbftool::kExitOk) << outcome.err;
        EXPECT_EQ(ReadBytes(index), step.entries);
    }
}

// Rows appended from one input leave the table and its index files as appending them one
// at a time does; a row a unique index refuses stops the append there.
TEST_F(ToolIndexTest, AppendOfManyRowsFilesThemAsOneByOne) {
    // K may repeat and gets the default extension, giving K.IDX; U is unique, sorts downwards and
    // is kept in U.IX.
    const std::vector<std::string> fields = {"K:C:3:idx=k", "U:C:3:idx=u.ix:unique:desc"};
    // Record 2 is deleted: its unique key "x" is free for a new live record.
    const std::string table = "deleted,K,U\n,b,p\n,a,q\n*,b,x\n";
    // In the first case "A" repeats the key "a" of K, the deleted row repeats "b", "x" takes over
    // the key freed by record 2, and "ch" arrives before "h", though as a letter of its own it
    // sorts after it.
    const struct {
        std::string name;
        std::string rows;
        bool indexMissing;
    } cases[] = {
        {"new keys, repeated keys, a deleted row, a freed unique key",
         ",c,r\n,A,s\n*,b,t\n,ch,x\n,h,Q2\n", false},
        {"an index file missing", ",c,r\n,a,s\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::vector<std::string>> files;  // by folder: table, K, U
        for (const std::string folder : {"whole", "one-by-one"}) {
            const auto file = Path(folder) / "t.dbf";
            std::filesystem::remove_all(Path(folder));
            std::filesystem::create_directories(Path(folder));
            std::vector<std::string> args{"create", file.string()};
            args.insert(args.end(), fields.begin(), fields.end());
            ASSERT_EQ(RunTool(args, table).code, dbftool::kExitOk);
            if (c.indexMissing) std::filesystem::remove(Path(folder) / "K.IDX");
            std::vector<std::string> inputs;
            std::istringstream rows(c.rows);
            // In whole, the first row starts an input and later rows join it; in one-by-one each
            // row gets an input with its own heading. The rows ",c,r" and ",a,s" thus give one
            // input of three lines or two inputs of two.
            for (std::string row; std::getline(rows, row);)
                if (folder == "whole" && !inputs.empty())
                    inputs.back() += row + "\n";
                else
                    inputs.push_back("deleted,K,U\n" + row + "\n");
            for (const auto& input : inputs) {
                const Outcome appended = RunTool({"append", file.string()}, input);
                ASSERT_EQ(appended.code, dbftool::kExitOk) << appended.err;
            }
            // The index files are compared as raw bytes, so even the order of equal keys has to
            // agree.
            files[folder] = {Undated(ReadBytes(file)), ReadBytes(Path(folder) / "K.IDX"),
                             ReadBytes(Path(folder) / "U.IX")};
        }
        EXPECT_EQ(files["whole"], files["one-by-one"]);
    }

    // "P" equals the key of record 1 in the unique index: rows 1-2 go in, the rest not.
    const auto file = Path("t.dbf");
    std::vector<std::string> args{"create", file.string()};
    args.insert(args.end(), fields.begin(), fields.end());
    ASSERT_EQ(RunTool(args, table).code, dbftool::kExitOk);
    const Outcome refused =
        RunTool({"append", file.string()}, "deleted,K,U\n,d,y\n,e,z\n,f,P\n,g,w\n");
    EXPECT_EQ(refused.code, dbftool::kExitFailed);
    EXPECT_THAT(refused.err, HasSubstr("Duplicate in Unique"));
    EXPECT_THAT(refused.err, HasSubstr("cannot append row 3 of the input"));
    EXPECT_THAT(refused.err, HasSubstr("rows 1-2 of 4 were appended"));
    // Stopping halfway must still leave a table that passes the tool's own check.
    EXPECT_EQ(RunTool({"check", file.string()}).code, dbftool::kExitOk);
}

TEST_F(ToolIndexTest, ReindexRebuildsEveryIndex) {
    const auto file = Table(",B,1\n,a,2\n");
    const auto index = Path("OBJ.IX");
    // Five bytes are not even one whole 8-byte entry, so reindex must build from the table and not
    // from the old file.
    WriteBytes(index, "stale");
    const Outcome rebuilt = RunTool({"reindex", file.string()});
    EXPECT_EQ(rebuilt.code, dbftool::kExitOk) << rebuilt.err;
    EXPECT_EQ(ReadBytes(index), Entry(1, "a   ") + Entry(0, "B   "));
    EXPECT_EQ(ByteAt(file, layout::kLockFlag), 0);

    PokeByte(file, layout::kLockFlag, 1);
    // The stale contents are put back to show that a locked table is refused before its index file
    // is touched.
    WriteBytes(index, "stale");
    const Outcome locked = RunTool({"reindex", file.string()});
    EXPECT_EQ(locked.code, dbftool::kExitFailed);
    EXPECT_THAT(locked.err, HasSubstr("the table is locked"));
    EXPECT_EQ(ReadBytes(index), "stale");

    const auto plain = Path("plain.dbf");
    ASSERT_EQ(RunTool({"create", plain.string(), "A:C:1"}, "deleted,A\n,x\n").code,
              dbftool::kExitOk);
    const Outcome none = RunTool({"reindex", plain.string()});
    EXPECT_EQ(none.code, dbftool::kExitOk);
    EXPECT_EQ(none.out, "the table names no index files\n");
}

TEST_F(ToolIndexTest, SearchPrintsTheRecordsOfTheKey) {
    const auto file = Table(",ZDAR,1\n,BRNO,2\n*,ZDAR,3\n,Žďár,4\n,Cheb,5\n,Cheb,6\n,Cesk,7\n");
    // create left the deleted third row out of OBJ.IX; index adds it, and the searches for ZDAR
    // below expect it with its mark.
    ASSERT_EQ(RunTool({"index", file.string(), "OBJEKT"}).code, dbftool::kExitOk);
    const std::string header = "deleted,OBJEKT,MNM\n";
    // Without --prefix the whole key has to match once outer blanks are gone, so "Brn" finds
    // nothing. Žďár fits the 4-byte field because the table keeps one byte for each letter; in
    // UTF-8 it would take 7.
    const struct {
        std::vector<std::string> options;
        std::string key;
        std::string found;
    } cases[] = {
        {{}, "ZDAR", ",ZDAR,     1\n*,ZDAR,     3\n"},
        {{}, " BRNO ", ",BRNO,     2\n"},
        {{}, "zdar", ",ZDAR,     1\n*,ZDAR,     3\n"},  // letter case aside
        {{}, "ŽĎÁR", ",Žďár,     4\n"},                 // but not the accents
        {{}, "Brn", ""},
        {{"--prefix"}, "Brn", ",BRNO,     2\n"},
        {{"--prefix"}, "C", ",Cesk,     7\n"},  // CH is a letter of its own
        {{"--prefix"}, "ch", ",Cheb,     5\n,Cheb,     6\n"},
        {{"--prefix"}, "ž", ",Žďár,     4\n"},
        {{"--prefix"}, "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"search", file.string(), "OBJ.IX", "objekt", c.key});
        const Outcome found = RunTool(args);
        // A search that finds nothing is a success too and prints the heading alone.
        EXPECT_EQ(found.code, dbftool::kExitOk) << found.err;
        EXPECT_EQ(found.out, header + c.found);
    }
    EXPECT_EQ(RunTool({"index", file.string(), "OBJEKT", "--prefix"}).code, dbftool::kExitUsage);
    // An entry here is 4 + 4 = 8 bytes; the extra letter makes 9, which is no whole number of
    // entries.
    WriteBytes(Path("OBJ.IX"), Entry(0, "ZDAR") + "x");
    const Outcome damaged = RunTool({"search", file.string(), "OBJ.IX", "OBJEKT", "ZDAR"});
    EXPECT_EQ(damaged.code, dbftool::kExitFailed);
    EXPECT_THAT(damaged.err, HasSubstr("Error of reading IDX \"OBJ.IX\""));
}

// A foreign table keeping its field names in lower case is searched by any spelling.
TEST_F(ToolIndexTest, SearchFindsLowerCaseFieldNames) {
    const auto file = Table(",B,1\n,a,2\n");
    // create stores names in capitals, so the six letters are changed in the file itself. The
    // output then shows the name as stored, not as typed.
    for (std::size_t i = 0; i < 6; ++i)
        PokeByte(file, static_cast<std::size_t>(layout::DescriptorOffset(0)) + i,
                 static_cast<std::uint8_t>("objekt"[i]));
    ASSERT_EQ(RunTool({"index", file.string(), "objekt"}).code, dbftool::kExitOk);
    const Outcome found = RunTool({"search", file.string(), "OBJ.IX", "OBJEKT", "a"});
    EXPECT_EQ(found.code, dbftool::kExitOk) << found.err;
    EXPECT_EQ(found.out, "deleted,objekt,MNM\n,a   ,     2\n");
}

TEST_F(ToolIndexTest, MemoStoresAndGivesBackFiles) {
    const auto file = Table(",B,1\n");
    const auto report = Path("report.txt");
    WriteBytes(report, std::string(100, 'r'));
    const std::string table = file.string();
    const Outcome stored = RunTool({"memo", table, "store", "7", report.string()});
    ASSERT_EQ(stored.code, dbftool::kExitOk) << stored.err;
    // The entry takes the 100 bytes of the file and 24 of its own.
    EXPECT_EQ(std::filesystem::file_size(Path("t.DBT")), 124u);

    const Outcome extracted = RunTool({"memo", table, "extract", "7", Path("out.dat").string()});
    ASSERT_EQ(extracted.code, dbftool::kExitOk) << extracted.err;
    // The entry keeps the extension of the file it came from, so out.dat becomes out.txt, and the
    // name really used is printed.
    EXPECT_EQ(extracted.out, Path("out.txt").string() + "\n");
    EXPECT_EQ(ReadBytes(Path("out.txt")), std::string(100, 'r'));

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // The order matters: the extract into a missing folder needs entry 7 still there, and the
    // delete after it makes the next two cases fail. "list" takes no entry number, so giving one
    // is a usage error.
    const Case cases[] = {
        {{"memo", table, "extract", "7", (Path("missing") / "out.dat").string()},
         dbftool::kExitFailed,
         "cannot write entry 7 out as " + (Path("missing") / "out.txt").string()},
        {{"memo", table, "delete", "7"}, dbftool::kExitOk, ""},
        {{"memo", table, "delete", "7"}, dbftool::kExitFailed, "no entry 7"},
        {{"memo", table, "extract", "7", Path("again.txt").string()},
         dbftool::kExitFailed,
         "no entry 7"},
        {{"memo", table, "store", "8", Path("none.txt").string()},
         dbftool::kExitFailed,
         "no such file"},
        {{"memo", table, "store", "x", report.string()}, dbftool::kExitUsage, "expected FILE"},
        {{"memo", table, "list", "7"}, dbftool::kExitUsage, "expected FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = RunTool(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        // Deleting marks the entry without removing its bytes, and a refused store adds nothing,
        // so the file keeps its size throughout.
        EXPECT_EQ(std::filesystem::file_size(Path("t.DBT")), 124u);
    }
}

TEST_F(ToolIndexTest, MemoListPrintsOneLinePerEntry) {
    const std::string table = Table(",B,1\n").string();
    // No store yet: no entries. No table: nothing to list.
    const Outcome none = RunTool({"memo", table, "list"});
    EXPECT_EQ(none.code, dbftool::kExitOk) << none.err;
    EXPECT_EQ(none.out, "");
    const Outcome noTable = RunTool({"memo", Path("none.dbf").string(), "list"});
    EXPECT_EQ(noTable.code, dbftool::kExitFailed);
    EXPECT_THAT(noTable.err, HasSubstr("no such file"));
    // Forty days back, so a listing that showed the time of storing instead of the file's own time
    // would not match.
    const auto time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (const auto& [name, bytes] : {std::pair{"report.txt", "12345"}, {"README", "ab"}}) {
        WriteBytes(Path(name), bytes);
        std::filesystem::last_write_time(Path(name), time);
    }
    ASSERT_EQ(RunTool({"memo", table, "store", "7", Path("report.txt").string()}).code, 0);
    // Entry numbers may be negative, and a file without an extension is listed with a dash.
    ASSERT_EQ(RunTool({"memo", table, "store", "-2", Path("README").string()}).code, 0);
    ASSERT_EQ(RunTool({"memo", table, "delete", "7"}).code, 0);

    const std::tm local = LocalTime(time);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:", &local);
    // The listed seconds are rounded down to an even number. Adding 100 and cutting the first
    // digit keeps the leading zero: 37 becomes 36, while 5 becomes 4, then 104, then "04".
    const std::string seconds = std::to_string(local.tm_sec / 2 * 2 + 100).substr(1);
    const std::string when = stamp + seconds;
    const Outcome listed = RunTool({"memo", table, "list"});
    EXPECT_EQ(listed.code, dbftool::kExitOk) << listed.err;
    // Entries appear in the order they were stored, and a deleted one stays in the list with its
    // size.
    EXPECT_EQ(listed.out, "7 txt 5 " + when + " deleted\n-2 - 2 " + when + "\n");

    // A damaged store: the entries before the damage, then the engine's message.
    WriteBytes(Path("t.DBT"), ReadBytes(Path("t.DBT")) + std::string(8, '\0') + "\xFF\xFF\xFF\xFF" +
                                  std::string(12, '\0'));
    // The 24 bytes added are as many as an entry has besides its contents, so they stand where a
    // third entry would begin.
    const Outcome damaged = RunTool({"memo", table, "list"});
    EXPECT_EQ(damaged.code, dbftool::kExitFailed);
    EXPECT_EQ(damaged.out, listed.out);
    EXPECT_THAT(damaged.err, HasSubstr("Error of memo opening"));
}

}  // namespace
}  // namespace vkm::dbf::testing
