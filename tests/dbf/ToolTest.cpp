// The table tool: info, dump, create, their round trip, their refusals and the command line.
#include <gmock/gmock.h>

#include "TableFixture.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Lengths add up to 8 + 22 + 5 * 10 = 80, so a record takes 81 bytes with its flag, and the header
// 32 + 7 * 32 + 1 = 257. The tests below count on these numbers. 1M also covers a name that starts
// with a digit.
const std::vector<std::string> kSiteFields = {"OBJEKT:C:8",   "POPIS:C:22", "MNM:F:10:4",
                                              "HLZAP:F:10:4", "1M:F:10:4",  "T0:F:10:4",
                                              "T10:F:10:4"};

// The rows cover a quoted value with a comma and doubled quotes, a deleted record, letters outside
// ASCII, leading blanks that must survive, and empty numbers, which must stay blank and not become
// 0.0000.
const std::string kSitesCsv =
    "deleted,OBJEKT,POPIS,MNM,HLZAP,1M,T0,T10\n"
    ",ZDAR,\"Žďár n. S., \"\"U mostu\"\"\",245.0000,1.5000,0.0125,-3.2500,100.0000\n"
    "*,BRNO,Brno – střed,0.0000,,,,\n"
    ",JIHL,  u lesa,1.0000,2.0000,3.0000,4.0000,5.0000\n";

// The same records as dump prints them: every value as stored, full width.
const std::string kSitesDump =
    "deleted,OBJEKT,POPIS,MNM,HLZAP,1M,T0,T10\n"
    ",ZDAR    ,\"Žďár n. S., \"\"U mostu\"\" \",  245.0000,    1.5000,    0.0125,   -3.2500,"
    "  100.0000\n"
    "*,BRNO    ,Brno – střed          ,    0.0000,          ,          ,          ,          \n"
    ",JIHL    ,  u lesa              ,    1.0000,    2.0000,    3.0000,    4.0000,    5.0000\n";

// Most tests here go through RunTool in-process and compare its exit code, its two output streams
// and the bytes of the file.
class ToolTest : public TableTest {
  protected:
    // The arguments of a create command: the file first, then one definition for each field.
    std::vector<std::string> CreateArgs(const std::filesystem::path& file,
                                        const std::vector<std::string>& fields = kSiteFields) {
        std::vector<std::string> args{"create", file.string()};
        args.insert(args.end(), fields.begin(), fields.end());
        return args;
    }
};

// Compares both the dump and the raw bytes, since a fault shared by create and dump could cancel
// out in the round trip.
TEST_F(ToolTest, CreateThenDumpGivesTheRowsAsStored) {
    const auto file = Path("sites.dbf");
    const Outcome created = RunTool(CreateArgs(file), kSitesCsv);
    ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
    EXPECT_EQ(created.err, "");

    const Outcome dumped = RunTool({"dump", file.string()});
    EXPECT_EQ(dumped.code, dbftool::kExitOk) << dumped.err;
    EXPECT_EQ(dumped.out, kSitesDump);

    // The stored bytes: Windows-1250, numbers right-aligned, deletion flag.
    const std::string bytes = ReadBytes(file);
    // Header, three records and the end mark: 257 + 243 + 1 = 501.
    ASSERT_EQ(bytes.size(), 257u + 3 * 81 + 1);
    // The flag, 8 characters of OBJEKT and 22 of POPIS. The description has 21 characters and is
    // padded with one blank. In UTF-8 it would take 24 bytes, so it fits only because lengths
    // count after the conversion to Windows-1250.
    EXPECT_EQ(bytes.substr(257, 31), " ZDAR    \x8E\xEF\xE1r n. S., \"U mostu\" ");
    // The second record starts one record length further, with the flag of a deleted record.
    EXPECT_EQ(bytes.substr(257 + 81, 1), "*");
}

// Run as two real processes, because this also covers what RunTool bypasses: the program's own
// standard input and output, which must pass the bytes on unchanged.
TEST_F(ToolTest, DumpPipedIntoCreateCopiesTheTableByteForByte) {
    const auto original = Path("original.dbf");
    ASSERT_EQ(RunTool(CreateArgs(original), kSitesCsv).code, dbftool::kExitOk);
    const auto copy = Path("copy.dbf");
    const std::string tool = ShellQuoted(ToolExecutable());
    std::string fields;
    // The definitions go in unquoted, which works as long as they hold no blanks or characters
    // special to the shell.
    for (const auto& f : kSiteFields) fields += " " + f;
    const std::string pipeline = tool + " dump " + ShellQuoted(original) + " | " + tool +
                                 " create " + ShellQuoted(copy) + fields;
    // The exit code is that of create, the last command of the pipe. A dump that failed would show
    // in the comparison of the bytes.
    ASSERT_EQ(RunShell(pipeline), 0) << pipeline;
    std::string a = ReadBytes(original);
    std::string b = ReadBytes(copy);
    // Bytes 1 to 3 hold the date of last update.
    a.replace(1, 3, "ddd");  // the dates may differ at midnight
    b.replace(1, 3, "ddd");
    EXPECT_EQ(a, b);
}

// The table is made with the library and not with create, so info is tested apart from the tool's
// own writer. The sizes follow from the two fields: header 32 + 2 * 32 + 1 = 97, record 1 + 8 + 10
// = 19, file 97 + 1 for the end mark.
TEST_F(ToolTest, InfoShowsHeaderAndFields) {
    const auto file = Path("sites.dbf");
    // Name and index name are given in small letters and shown in capitals. The index name is
    // shown as stored, without its point and with the extension padded to three.
    table_.DefineField(1, "objekt", 'C', 8, 0, "sites.ix", TFieldReq::dbfUnique,
                       TSortByIndex::dbfDescending);
    table_.DefineField(2, "mnm", 'F', 10, 4, "", TFieldReq::dbfDuplicates,
                       TSortByIndex::dbfAscending);
    table_.CreateTable(file.string(), 18, 2);
    const Outcome info = RunTool({"info", file.string()});
    EXPECT_EQ(info.code, dbftool::kExitOk) << info.err;
    EXPECT_EQ(info.out,
              "version                 3\n"
              "last update (yy-mm-dd)  15-03-07\n"
              "records                 0\n"
              "deleted records         0\n"
              "header length           97\n"
              "record length           19\n"
              "file size               98 (matches the count)\n"
              "end mark                present\n"
              "lock flag               clear\n"
              "MDX flag                0\n"
              "fields                  2\n"
              "  # name        type length decimals idx\n"
              "  1 OBJEKT      C         8        0    SITESIX \n"
              "  2 MNM         F        10        4\n");
}

TEST_F(ToolTest, LookingLeavesTheFileExactlyAsItWas) {
    // Without its end mark, with an old date: Close would repair and stamp both.
    const auto file = Path("open.dbf");
    // The one row is added through the library, and the file is left as an unfinished writer would
    // leave it.
    CreateAndOpen(file, ExportFields());
    AppendRow({"20240307", "9.05", "1.5", "2.5"});
    // Must come before Close, which would otherwise write the end mark and the date.
    table_.SetReadOnly(true);
    table_.Close();
    const std::string before = ReadBytes(file);
    // Makes sure the file really lacks its end mark; with one, the test would prove little.
    ASSERT_NE(before.back(), '\x1A');
    for (const std::string command : {"info", "dump"}) {
        SCOPED_TRACE(command);
        const Outcome outcome = RunTool({command, file.string()});
        EXPECT_EQ(outcome.code, dbftool::kExitOk) << outcome.err;
        EXPECT_EQ(ReadBytes(file), before);
    }
}

#ifndef _WIN32
TEST_F(ToolTest, LookingReadsTheTableInPlace) {
    // With no folder for a scratch copy, info and dump still read the table, and a locked
    // table stays locked and untouched, its time included.
    const auto file = Path("locked.dbf");
    // Created before TMPDIR is changed, so only info and dump run without a scratch folder.
    ASSERT_EQ(RunTool(CreateArgs(file), kSitesCsv).code, dbftool::kExitOk);
    PokeByte(file, layout::kLockFlag, 1);
    const std::string before = ReadBytes(file);
    // Taken after the last write to the file. Equal bytes alone would not show that a command
    // rewrote the file with the same content.
    const auto modified = std::filesystem::last_write_time(file);
    const char* tmpdir = std::getenv("TMPDIR");
    // Copied because setenv may invalidate what getenv returned. Afterwards the pointer only tells
    // whether the variable was set at all.
    const std::string saved = tmpdir ? tmpdir : "";
    ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
    for (const std::string command : {"info", "dump"}) {
        SCOPED_TRACE(command);
        const Outcome outcome = RunTool({command, file.string()});
        // These checks do not end the test when they fail, so the lines that restore TMPDIR are
        // still reached.
        EXPECT_EQ(outcome.code, dbftool::kExitOk) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(std::filesystem::last_write_time(file), modified);
    }
    // A variable that was not set is removed again, since an empty one is not the same to a
    // program that reads it.
    if (tmpdir)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
#endif

// The records that are there still come out in full; the exit code and the message tell a caller
// that the output is incomplete.
TEST_F(ToolTest, DumpReportsATableShorterThanItsCount) {
    const auto file = Path("short.dbf");
    ASSERT_EQ(RunTool(CreateArgs(file), kSitesCsv).code, dbftool::kExitOk);
    // The count goes from 3 to 5 while the file keeps its three records, so reading stops at
    // record 4.
    PokeByte(file, layout::kRecordCount, 5);
    const Outcome dumped = RunTool({"dump", file.string()});
    EXPECT_EQ(dumped.code, dbftool::kExitFailed);
    EXPECT_EQ(dumped.out, kSitesDump);
    EXPECT_EQ(dumped.err, "vkm-dbf: " + file.string() + ": the file ends before record 4 of 5\n");
}

TEST_F(ToolTest, UnreadableFilesFail) {
    const auto damaged = Path("damaged.dbf");
    // Longer than the 32 bytes of a file header, but not a table.
    WriteBytes(damaged, std::string(40, 'x'));
    // A folder exists but is no file, so it gets the same answer as a missing one.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {Path("missing.dbf"), "no such file"},
        {damaged, "Cannot open DBF file"},
        {dir_, "no such file"},
    };
    for (const auto& [file, message] : cases) {
        for (const std::string command : {"info", "dump"}) {
            SCOPED_TRACE(command + " " + file.string());
            const Outcome outcome = RunTool({command, file.string()});
            EXPECT_EQ(outcome.code, dbftool::kExitFailed);
            EXPECT_EQ(outcome.err, "vkm-dbf: " + file.string() + ": " + message + "\n");
        }
    }
}

// Create must not touch an existing file until definitions and rows have all been accepted. The
// exit code tells the two kinds of refusal apart: kExitUsage for a field definition, kExitFailed
// for the input rows.
TEST_F(ToolTest, RefusedInputLeavesNothingBehind) {
    struct Case {
        std::string label;
        std::vector<std::string> fields;
        std::string csv;
        int code;
        // A part of the message, which follows the program and file name.
        std::string message;
    };
    // A text of 4 characters, and a number of 6 with 2 decimals. With the mark in front, a row has
    // 3 columns.
    const std::vector<std::string> two = {"OBJEKT:C:4", "MNM:F:6:2"};
    // Some cases are refused only after good input: in the bad mark case record 1 is accepted
    // before record 2 fails. The short row case has its header in small letters, which is
    // accepted, and the last case shows that A and a count as the same name. An unclosed quote is
    // reported by line, as it leaves no complete record to name.
    const Case cases[] = {
        {"no input", two, "", dbftool::kExitFailed, "the first row must be deleted,OBJEKT,MNM"},
        {"other header", two, "deleted,MNM,OBJEKT\n", dbftool::kExitFailed,
         "the first row must be deleted,OBJEKT,MNM"},
        {"short row", two, "deleted,objekt,mnm\n,AB\n", dbftool::kExitFailed,
         "record 1: 2 columns instead of 3"},
        {"bad mark", two, "deleted,OBJEKT,MNM\n,AB,1\nx,CD,2\n", dbftool::kExitFailed,
         "record 2: the first column must be empty or *"},
        {"too long", two, "deleted,OBJEKT,MNM\n,ABCDE,1\n", dbftool::kExitFailed,
         "record 1, field OBJEKT: 5 characters do not fit in 4"},
        {"not Windows-1250", two, "deleted,OBJEKT,MNM\n,Жук,1\n", dbftool::kExitFailed,
         "record 1, field OBJEKT: the text has characters Windows-1250 cannot hold"},
        {"open quote", two, "deleted,OBJEKT,MNM\n,\"AB,1\n", dbftool::kExitFailed,
         "line 2: quoted field not closed"},
        {"bad definition",
         {"OBJEKT:C"},
         "deleted,OBJEKT\n",
         dbftool::kExitUsage,
         "field \"OBJEKT:C\": expected NAME:TYPE:LEN[:DEC]"},
        {"bad length",
         {"OBJEKT:C:300"},
         "deleted,OBJEKT\n",
         dbftool::kExitUsage,
         "expected NAME:TYPE:LEN[:DEC]"},
        {"bad type",
         {"OBJEKT:X:3"},
         "deleted,OBJEKT\n",
         dbftool::kExitUsage,
         "Bad field definition"},
        {"decimals on N",
         {"OBJEKT:N:8:2"},
         "deleted,OBJEKT\n",
         dbftool::kExitUsage,
         "only F fields keep decimals"},
        {"no room for the point",
         {"MNM:F:3:2"},
         "deleted,MNM\n",
         dbftool::kExitUsage,
         "no room for the point"},
        {"index order without index",
         {"OBJEKT:C:4:desc"},
         "deleted,OBJEKT\n",
         dbftool::kExitUsage,
         "need idx=IDXNAME"},
        {"unknown part",
         {"OBJEKT:C:4:idx=A.IX:sorted"},
         "deleted,OBJEKT\n",
         dbftool::kExitUsage,
         "unknown part \"sorted\""},
        {"decimal comma", two, "deleted,OBJEKT,MNM\n,AB,\"1,5\"\n", dbftool::kExitFailed,
         "field MNM: not a number"},
        {"letters in a number", two, "deleted,OBJEKT,MNM\n,AB,1e5\n", dbftool::kExitFailed,
         "field MNM: not a number"},
        {"too many decimals", two, "deleted,OBJEKT,MNM\n,AB,1.125\n", dbftool::kExitFailed,
         "field MNM: more than 2 decimals"},
        {"decimals in N",
         {"POCET:N:4"},
         "deleted,POCET\n,1.5\n",
         dbftool::kExitFailed,
         "field POCET: more than 0 decimals"},
        {"no such day",
         {"DATUM:D:8"},
         "deleted,DATUM\n,20230229\n",
         dbftool::kExitFailed,
         "field DATUM: not a date YYYYMMDD"},
        {"short date",
         {"DATUM:D:8"},
         "deleted,DATUM\n,2024\n",
         dbftool::kExitFailed,
         "field DATUM: not a date YYYYMMDD"},
        {"twice",
         {"A:C:3", "a:N:3"},
         "deleted,A,A\n",
         dbftool::kExitUsage,
         "the name is used twice"},
    };
    const auto file = Path("kept.dbf");
    // Not a table at all, so any attempt to open, reuse or replace it would show.
    WriteBytes(file, "the user's file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = RunTool(CreateArgs(file, c.fields), c.csv);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_THAT(outcome.err, StartsWith("vkm-dbf: " + file.string() + ": "));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        EXPECT_EQ(ReadBytes(file), "the user's file");
        // Only the user's file is left: no scratch file and no index.
        EXPECT_EQ(FolderNames(dir_).size(), 1u);
    }
}

TEST_F(ToolTest, CreateAcceptsWindowsLineEndsAndAByteOrderMark) {
    const auto file = Path("t.dbf");
    // The byte order mark is a literal of its own because a hex escape takes every hex digit that
    // follows, and the d and e of deleted are such digits. The input also has an empty line
    // between its two rows, which must not become a record, and an empty date, which is stored as
    // 8 blanks.
    const Outcome created = RunTool(CreateArgs(file, {"A:C:3", "D:D:8"}),
                                    "\xEF\xBB\xBF"
                                    "deleted,a,d\r\n,xy,20240229\r\n\r\n*,z,\r\n");
    ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
    EXPECT_EQ(RunTool({"dump", file.string()}).out, "deleted,A,D\n,xy ,20240229\n*,z  ,        \n");
}

// Wrong arguments end with kExitUsage before any file is looked at; a missing a.dbf would give
// kExitFailed instead.
TEST_F(ToolTest, BadArgumentsShowUsage) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, ""},
        {{"list", "a.dbf"}, ""},
        {{"info"}, ""},
        {{"dump", "a", "b"}, ""},
        {{"create", "a.dbf"}, ""},
        {{"delete", "a.dbf"}, ""},
        {{"info", "--yes", "a.dbf"}, ""},  // an option of another command
        {{"dump", "a.dbf", "--fields"}, "vkm-dbf: --fields needs a value\n"},
        {{"info", "--encoding=koi8-r", "a.dbf"},
         "vkm-dbf: unknown encoding koi8-r (known: windows-1250, windows-1252, iso-8859-2, "
         "cp852)\n"},
        {{"pack", "--force", "a.dbf"}, "vkm-dbf: unknown option --force\n"},
        {{"unlock", "--yes=no", "a.dbf"}, "vkm-dbf: --yes takes no value\n"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // No input is given, so each command must be refused from its arguments alone.
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, dbftool::kExitUsage);
        // What stands before the usage text must be the message and nothing else.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find("usage: ")), message);
        EXPECT_THAT(outcome.err, HasSubstr("usage: vkm-dbf info FILE\n"));
    }
}

// Help that was asked for is a success and no error, so it goes where it can be piped. It also
// wins over a command that lacks its file, as in dump --help.
TEST_F(ToolTest, HelpGoesToStandardOutput) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}, {"dump", "--help"}}) {
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, dbftool::kExitOk);
        EXPECT_THAT(outcome.out, StartsWith("usage: vkm-dbf info FILE\n"));
        EXPECT_EQ(outcome.err, "");
    }
}

// Info describes damage and still succeeds: every case expects kExitOk, with the finding in the
// output, and the file unchanged.
TEST_F(ToolTest, InfoTellsTheStateOfTheFile) {
    // Three records of length 6 after a header of 97: 115 bytes and the end mark.
    const auto file = Path("state.dbf");
    // Header 32 + 2 * 32 + 1 = 97 and records of 1 + 3 + 2 = 6.
    ASSERT_EQ(
        RunTool(CreateArgs(file, {"ABCD:C:3", "N:N:2"}), "deleted,ABCD,N\n,a,1\n*,b,2\n,c,3\n")
            .code,
        dbftool::kExitOk);
    const std::string created = ReadBytes(file);
    struct Case {
        std::string label;
        std::string bytes;
        // Parts of the output that must appear; the other lines are not compared.
        std::vector<std::string> lines;
    };
    std::string locked = created;
    locked[layout::kLockFlag] = 1;
    locked[layout::kMdxFlag] = 1;
    // The first descriptor starts at byte 32, so these are the B and C of ABCD. They must be shown
    // as escapes and not sent raw to a terminal.
    locked[32 + 1] = '\x07';  // control bytes in a field name
    locked[32 + 2] = '\x81';
    std::string counted = created;
    // Five records would need 97 + 5 * 6 + 1 = 128 bytes, while the file has 116.
    counted[layout::kRecordCount] = 5;
    // A size matches with or without the end mark: 115 and 116 both fit three records. Without the
    // mark the last byte is 0x33, the digit 3 that ends the third record; after the added xyz it
    // is 0x7A, the z.
    const Case cases[] = {
        {"as written",
         created,
         {"records                 3\n", "deleted records         1\n",
          "file size               116 (matches the count)\n", "end mark                present\n",
          "lock flag               clear\n", "MDX flag                0\n"}},
        {"locked, MDX, control bytes",
         locked,
         {"lock flag               set (a writer holds the table, or crashed)\n",
          "MDX flag                1\n", "  1 A\\x07\\x81D  C         3"}},
        {"without the end mark",
         created.substr(0, created.size() - 1),
         {"file size               115 (matches the count)\n",
          "end mark                missing (the last byte is 0x33)\n"}},
        {"longer than the count",
         created + "xyz",
         {"file size               119 (the count needs 116 with the end mark)\n",
          "end mark                missing (the last byte is 0x7A)\n"}},
        {"count beyond the file",
         counted,
         {"records                 5\n", "deleted records         1\n",
          "file size               116 (the count needs 128 with the end mark)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(file, c.bytes);
        const Outcome info = RunTool({"info", file.string()});
        EXPECT_EQ(info.code, dbftool::kExitOk) << info.err;
        for (const auto& line : c.lines) EXPECT_THAT(info.out, HasSubstr(line));
        EXPECT_EQ(ReadBytes(file), c.bytes);
    }
}

TEST_F(ToolTest, DumpLeavesOutDeletedRecordsAndPicksFields) {
    const auto file = Path("sites.dbf");
    ASSERT_EQ(RunTool(CreateArgs(file), kSitesCsv).code, dbftool::kExitOk);
    // Fields come out in the order asked for and not in table order, and their names match without
    // regard to case. The deleted column stays even with --no-deleted, so the output still has the
    // header that create expects.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--no-deleted"},
         "deleted,OBJEKT,POPIS,MNM,HLZAP,1M,T0,T10\n"
         ",ZDAR    ,\"Žďár n. S., \"\"U mostu\"\" \",  245.0000,    1.5000,    0.0125,   -3.2500,"
         "  100.0000\n"
         ",JIHL    ,  u lesa              ,    1.0000,    2.0000,    3.0000,    4.0000,    "
         "5.0000\n"},
        {{"--fields", "t0,Objekt"},
         "deleted,T0,OBJEKT\n,   -3.2500,ZDAR    \n*,          ,BRNO    \n,    4.0000,JIHL    \n"},
        {{"--fields=MNM", "--no-deleted"}, "deleted,MNM\n,  245.0000\n,    1.0000\n"},
    };
    for (const auto& [options, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> args{"dump", file.string()};
        args.insert(args.end(), options.begin(), options.end());
        const Outcome dumped = RunTool(args);
        EXPECT_EQ(dumped.code, dbftool::kExitOk) << dumped.err;
        EXPECT_EQ(dumped.out, expected);
    }
    // One of the two names is known, yet nothing is printed: the names are checked before the
    // first line goes out.
    const Outcome unknown = RunTool({"dump", file.string(), "--fields", "OBJEKT,HLOUBKA"});
    EXPECT_EQ(unknown.code, dbftool::kExitFailed);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "vkm-dbf: " + file.string() + ": no field HLOUBKA\n");
}

TEST_F(ToolTest, CreateWritesTheIndexBytesOnlyForAnIndexedField) {
    // Readers that take byte 18 as field flags hide a field whose byte is 1.
    const auto file = Path("indexed.dbf");
    // The four fields cover no index, an index with the defaults, and the options unique, desc and
    // alt. The header row alone makes an empty table, which is enough to look at the descriptors.
    const Outcome created = RunTool(
        CreateArgs(file,
                   {"A:C:3", "B:C:3:idx=b.ix", "C:N:4:idx=cc:unique:desc", "D:F:6:2:idx=d.ix:alt"}),
        "deleted,A,B,C,D\n");
    ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
    const std::string bytes = ReadBytes(file);
    struct Expected {
        std::uint8_t req;
        std::uint8_t sort;
        std::string idxName;
    };
    // An index name takes 11 bytes: the base right-aligned in 8, then the extension left-aligned
    // in 3. A name without an extension gets IDX, as cc does. In the first byte 1 allows
    // duplicates, the default for an index, and 0 means unique. Field A has 0 there too, so only
    // its blank name bytes tell that it has no index.
    const Expected expected[] = {{0, 0, std::string(11, '\0')},
                                 {1, 0, "       BIX "},
                                 {0, 1, "      CCIDX"},
                                 {1, 2, "       DIX "}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i + 1);
        // Descriptors of 32 bytes follow the 32-byte header, so field 0 starts at 32.
        const std::string descriptor = bytes.substr(32 * (i + 1), 32);
        EXPECT_EQ(descriptor[layout::kFieldReq], expected[i].req);
        EXPECT_EQ(descriptor[layout::kFieldSort], expected[i].sort);
        EXPECT_EQ(descriptor.substr(layout::kIdxName, 11), expected[i].idxName);
    }
}

// The same word is stored under three code pages and read back through each. The cases also cover
// capitals in an encoding name, the alias latin2, and the option placed before or after the file,
// with a blank or an equals sign.
TEST_F(ToolTest, EncodingChoosesTheCodePageOfTheTable) {
    // 13 characters, but 19 bytes in UTF-8. It fills the field SLOVO exactly, so the dump has no
    // padding and must equal the input.
    const std::string word = "Žluťoučký kůň";
    const std::pair<std::string, std::string> cases[] = {
        {"windows-1250", "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
        {"CP852", "\xA6lu\x9Cou\x9Fk\xEC k\x85\xE5"},
        {"latin2", "\xAElu\xBBou\xE8k\xFD k\xF9\xF2"},
    };
    const auto file = Path("word.dbf");
    for (const auto& [encoding, stored] : cases) {
        SCOPED_TRACE(encoding);
        const std::string csv = "deleted,SLOVO\n," + word + "\n";
        const Outcome created =
            RunTool({"create", "--encoding", encoding, file.string(), "SLOVO:C:13"}, csv);
        ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
        // The text follows the header of 65 bytes and the deletion flag.
        EXPECT_EQ(ReadBytes(file).substr(66, 13), stored);
        EXPECT_EQ(RunTool({"dump", file.string(), "--encoding=" + encoding}).out, csv);
    }
    // The euro sign exists in Windows-1250 but not in ISO-8859-2, so this fails only if the chosen
    // encoding is the one applied.
    const Outcome refused =
        RunTool({"create", file.string(), "--encoding", "iso-8859-2", "A:C:3"}, "deleted,A\n,5€\n");
    EXPECT_EQ(refused.code, dbftool::kExitFailed);
    EXPECT_THAT(refused.err, HasSubstr("the text has characters ISO-8859-2 cannot hold"));
}

}  // namespace
}  // namespace vkm::dbf::testing
