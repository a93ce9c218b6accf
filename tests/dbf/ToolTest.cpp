// The table tool: info, dump, create, their round trip and their refusals.
#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>

#include "TableFixture.h"
#include "Tool.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunTool(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = dbftool::Run(args, in, out, err);
    return {code, out.str(), err.str()};
}

const std::vector<std::string> kSiteFields = {"OBJEKT:C:8",   "POPIS:C:22", "MNM:F:10:4",
                                              "HLZAP:F:10:4", "1M:F:10:4",  "T0:F:10:4",
                                              "T10:F:10:4"};

const std::string kSitesCsv =
    "deleted,OBJEKT,POPIS,MNM,HLZAP,1M,T0,T10\n"
    ",ZDAR,\"Žďár n. S., \"\"U mostu\"\"\",245.0000,1.5000,0.0125,-3.2500,100.0000\n"
    "*,BRNO,Brno – střed,0.0000,,,,\n"
    ",JIHL,,1.0000,2.0000,3.0000,4.0000,5.0000\n";

class ToolTest : public TableTest {
  protected:
    std::vector<std::string> CreateArgs(const std::filesystem::path& file,
                                        const std::vector<std::string>& fields = kSiteFields) {
        std::vector<std::string> args{"create", file.string()};
        args.insert(args.end(), fields.begin(), fields.end());
        return args;
    }
};

TEST_F(ToolTest, CreateThenDumpGivesTheSameRows) {
    const auto file = Path("sites.dbf");
    const Outcome created = RunTool(CreateArgs(file), kSitesCsv);
    ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
    EXPECT_EQ(created.err, "");

    const Outcome dumped = RunTool({"dump", file.string()});
    EXPECT_EQ(dumped.code, dbftool::kExitOk) << dumped.err;
    EXPECT_EQ(dumped.out, kSitesCsv);

    // The stored bytes: Windows-1250, numbers right-aligned, deletion flag.
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 257u + 3 * 81 + 1);
    EXPECT_EQ(bytes.substr(257, 31), " ZDAR    \x8E\xEF\xE1r n. S., \"U mostu\" ");
    EXPECT_EQ(bytes.substr(257 + 81, 1), "*");
}

TEST_F(ToolTest, DumpPipedIntoCreateCopiesTheTableByteForByte) {
    const auto original = Path("original.dbf");
    ASSERT_EQ(RunTool(CreateArgs(original), kSitesCsv).code, dbftool::kExitOk);
    const auto copy = Path("copy.dbf");
    const std::string tool = VKM_DBF_TOOL;
    std::string fields;
    for (const auto& f : kSiteFields) fields += " " + f;
    const std::string pipeline = "'" + tool + "' dump '" + original.string() + "' | '" + tool +
                                 "' create '" + copy.string() + "'" + fields;
    ASSERT_EQ(std::system(pipeline.c_str()), 0) << pipeline;
    std::string a = ReadBytes(original);
    std::string b = ReadBytes(copy);
    a.replace(1, 3, "ddd");  // the dates may differ at midnight
    b.replace(1, 3, "ddd");
    EXPECT_EQ(a, b);
}

TEST_F(ToolTest, InfoShowsHeaderAndFields) {
    const auto file = Path("sites.dbf");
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
              "header length           97\n"
              "record length           19\n"
              "fields                  2\n"
              "  # name        type length decimals idx\n"
              "  1 OBJEKT      C         8        0    SITESIX \n"
              "  2 MNM         F        10        4\n");
}

TEST_F(ToolTest, LookingLeavesTheFileExactlyAsItWas) {
    // Without its end mark, with an old date: Close would repair and stamp both.
    const auto file = Path("open.dbf");
    CreateAndOpen(file, ExportFields());
    AppendRow({"20240307", "9.05", "1.5", "2.5"});
    table_.SetReadOnly(true);
    table_.Close();
    const std::string before = ReadBytes(file);
    ASSERT_NE(before.back(), '\x1A');
    for (const std::string command : {"info", "dump"}) {
        SCOPED_TRACE(command);
        const Outcome outcome = RunTool({command, file.string()});
        EXPECT_EQ(outcome.code, dbftool::kExitOk) << outcome.err;
        EXPECT_EQ(ReadBytes(file), before);
    }
}

TEST_F(ToolTest, DumpReportsATableShorterThanItsCount) {
    const auto file = Path("short.dbf");
    ASSERT_EQ(RunTool(CreateArgs(file), kSitesCsv).code, dbftool::kExitOk);
    PokeByte(file, layout::kRecordCount, 5);
    const Outcome dumped = RunTool({"dump", file.string()});
    EXPECT_EQ(dumped.code, dbftool::kExitFailed);
    EXPECT_EQ(dumped.out, kSitesCsv);
    EXPECT_EQ(dumped.err, "vkm-dbf: " + file.string() + ": the file ends before record 4 of 5\n");
}

TEST_F(ToolTest, UnreadableFilesFail) {
    const auto damaged = Path("damaged.dbf");
    WriteBytes(damaged, std::string(40, 'x'));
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

TEST_F(ToolTest, RefusedInputLeavesNothingBehind) {
    struct Case {
        std::string label;
        std::vector<std::string> fields;
        std::string csv;
        int code;
        std::string message;
    };
    const std::vector<std::string> two = {"OBJEKT:C:4", "MNM:F:6:2"};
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
        {"twice",
         {"A:C:3", "a:N:3"},
         "deleted,A,A\n",
         dbftool::kExitUsage,
         "the name is used twice"},
    };
    const auto file = Path("kept.dbf");
    WriteBytes(file, "the user's file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = RunTool(CreateArgs(file, c.fields), c.csv);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_THAT(outcome.err, StartsWith("vkm-dbf: " + file.string() + ": "));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        EXPECT_EQ(ReadBytes(file), "the user's file");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(ToolTest, CreateAcceptsWindowsLineEndsAndAByteOrderMark) {
    const auto file = Path("t.dbf");
    const Outcome created = RunTool(CreateArgs(file, {"A:C:3", "D:D:8"}),
                                    "\xEF\xBB\xBF"
                                    "deleted,a,d\r\n,xy,2024\r\n\r\n*,z,20240307\r\n");
    ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
    EXPECT_EQ(RunTool({"dump", file.string()}).out, "deleted,A,D\n,xy,2024\n*,z,20240307\n");
}

TEST_F(ToolTest, BadArgumentsShowUsage) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"list", "a.dbf"}, {"info"}, {"dump", "a", "b"}, {"create", "a.dbf"}}) {
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, dbftool::kExitUsage);
        EXPECT_THAT(outcome.err, StartsWith("usage: vkm-dbf info FILE\n"));
    }
}

}  // namespace
}  // namespace vkm::dbf::testing
