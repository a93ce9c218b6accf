// Files as the operating system sees them: names with Czech letters (UTF-16 on Windows),
// a table that other openers share while it is open, replacing an existing file, and the
// tool's standard input and output as a real process has them (text mode on Windows).
#include <gmock/gmock.h>

#include "MemoryTable.h"
#include "TableFixture.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

// The fields of the tables the tool creates here, as command-line words.
const std::string kFieldWords = " OBJEKT:C:8 POPIS:C:22";

class FileSystemTest : public TableTest {
  protected:
    static std::vector<std::string> CreateArgs(const std::filesystem::path& file) {
        return {"create", Utf8(file), "OBJEKT:C:8", "POPIS:C:22"};
    }
    // The folder's entries by name.
    static std::vector<std::filesystem::path> Listing(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        return names;
    }
    // Table bytes with the date of the last update masked: two runs may straddle midnight.
    static std::string WithoutDate(std::string bytes) {
        if (bytes.size() >= 4) bytes.replace(1, 3, "ddd");
        return bytes;
    }
};

const std::string kTwoRows =
    "deleted,OBJEKT,POPIS\n"
    ",ZDAR,Žďár nad Sázavou\n"
    "*,BRNO,Brno – střed\n";

// The last one is opened, on Windows, under the name FileName keeps: ASCII lower-cased.
const std::vector<std::string> kCzechNames = {
    "měření.dbf",
    "Žďár nad Sázavou/Úsek č. 1.dbf",
    "ŘÍČANY.DBF",
};

TEST_F(FileSystemTest, TablesLiveUnderNamesWithCzechLetters) {
    for (const auto& name : kCzechNames) {
        SCOPED_TRACE(name);
        const auto path = dir_ / FromUtf8(name);
        std::filesystem::create_directories(path.parent_path());
        CreateTable(table_, path, ExportFields());
        table_.SetFileName(Utf8(path));
        EXPECT_TRUE(table_.FileIsExist());
        ASSERT_TRUE(table_.Open());
        AppendRow({"20240307", "9.05", "1.5", "2.5"});
        table_.Close();
        EXPECT_THAT(Reports(), ::testing::IsEmpty());
        // Under exactly that name, not one mangled through a narrow code page.
        EXPECT_THAT(Listing(path.parent_path()), ::testing::Contains(path.filename()));
        EXPECT_EQ(ReadBytes(path).size(), 161u + 31 + 1);
    }
}

TEST_F(FileSystemTest, IndexesAndMemosLiveBesideTablesWithCzechNames) {
    for (const auto& name : kCzechNames) {
        SCOPED_TRACE(name);
        const auto path = dir_ / FromUtf8(name);
        std::filesystem::create_directories(path.parent_path());
        CreateAndOpen(path, SiteRegisterFields());
        AppendRow({"ZDAR", "Žďár"});
        AppendRow({"BRNO", "Brno"});
        // Built twice: the second build replaces the first file by rename.
        const auto index = path.parent_path() / FromUtf8("Objekty_č.IDX");
        table_.MakeIndex(Utf8(index), "OBJEKT");
        table_.MakeIndex(Utf8(index), "OBJEKT");
        EXPECT_EQ(ReadBytes(index).size(), 2u * (4 + 8));
        EXPECT_EQ(ReadBytes(index).substr(4, 4), "BRNO");

        const auto source = path.parent_path() / FromUtf8("zpráva.txt");
        WriteBytes(source, "naměřeno");
        EXPECT_TRUE(table_.StoreMemoFile(7, Utf8(source)));
        std::string extracted = Utf8(path.parent_path() / FromUtf8("výpis.dat"));
        EXPECT_TRUE(table_.ExtractMemoFile(7, extracted));
        EXPECT_EQ(ReadBytes(FromUtf8(extracted)), "naměřeno");
        EXPECT_THAT(Listing(path.parent_path()), ::testing::Contains(FromUtf8("výpis.txt")));
        std::filesystem::remove(FromUtf8(extracted));
        table_.Close();
        EXPECT_THAT(Reports(), ::testing::IsEmpty());
    }
}

TEST_F(FileSystemTest, ToolTakesNamesWithCzechLettersOnItsCommandLine) {
    const auto input = Path("vstup.csv");
    WriteBytes(input, kTwoRows);
    const std::string tool = ShellQuoted(ToolExecutable());
    for (const auto& name : kCzechNames) {
        SCOPED_TRACE(name);
        const auto table = dir_ / FromUtf8(name);
        std::filesystem::create_directories(table.parent_path());
        const auto output = Path("výstup.csv");
        const std::string create =
            tool + " create " + ShellQuoted(table) + kFieldWords + " < " + ShellQuoted(input);
        const std::string dump = tool + " dump " + ShellQuoted(table) + " > " + ShellQuoted(output);
        ASSERT_EQ(RunShell(create), 0) << create;
        ASSERT_EQ(RunShell(dump), 0) << dump;
        EXPECT_EQ(ReadBytes(output), RunTool({"dump", Utf8(table)}).out);
        EXPECT_THAT(ReadBytes(output), ::testing::HasSubstr("Žďár nad Sázavou"));
    }
}

TEST_F(FileSystemTest, ToolStandardStreamsCarryTheBytesUnchanged) {
    // Windows line ends, line breaks inside quoted values, and a control character that
    // a text-mode stream on Windows takes for the end of the input.
    const std::string csv =
        "deleted,OBJEKT,POPIS\r\n"
        ",LF,\"první\nřádek\"\r\n"
        ",CRLF,\"druhý\r\nřádek\"\r\n"
        "*,SUB,a\x1A"
        "b\r\n"
        ",LAST,poslední\r\n";
    const auto input = Path("in.csv");
    WriteBytes(input, csv);
    const auto inProcess = Path("in-process.dbf");
    const auto asProgram = Path("as-program.dbf");
    const auto output = Path("out.csv");
    ASSERT_EQ(RunTool(CreateArgs(inProcess), csv).code, dbftool::kExitOk);

    const std::string tool = ShellQuoted(ToolExecutable());
    const std::string create =
        tool + " create " + ShellQuoted(asProgram) + kFieldWords + " < " + ShellQuoted(input);
    const std::string dump = tool + " dump " + ShellQuoted(asProgram) + " > " + ShellQuoted(output);
    ASSERT_EQ(RunShell(create), 0) << create;
    EXPECT_EQ(WithoutDate(ReadBytes(asProgram)), WithoutDate(ReadBytes(inProcess)));
    ASSERT_EQ(RunShell(dump), 0) << dump;
    const std::string dumped = RunTool({"dump", Utf8(inProcess)}).out;
    EXPECT_THAT(dumped, ::testing::HasSubstr("a\x1A"
                                             "b"));
    EXPECT_EQ(ReadBytes(output), dumped);
}

TEST_F(FileSystemTest, CreateReplacesAnExistingFile) {
    for (const std::string name : {"sites.dbf", "měření.dbf"}) {
        SCOPED_TRACE(name);
        const auto file = dir_ / FromUtf8(name);
        WriteBytes(file, "the old file");
        const Outcome created = RunTool(CreateArgs(file), kTwoRows);
        ASSERT_EQ(created.code, dbftool::kExitOk) << created.err;
        EXPECT_THAT(RunTool({"dump", Utf8(file)}).out, ::testing::HasSubstr("BRNO"));
        std::filesystem::remove(file);
        EXPECT_THAT(FolderNames(dir_), ::testing::IsEmpty()) << "no scratch file left behind";
    }
}

TEST_F(FileSystemTest, OpenTableIsSharedWithOtherOpeners) {
    const auto path = Path("sdílená.dbf");
    CreateAndOpen(path, SiteRegisterFields());
    AppendRow({"ZDAR", "Žďár"});

    // Another reader sees the record; another writer changes it under the open table.
    EXPECT_EQ(ReadBytes(path).substr(257, 5), " ZDAR");
    PokeByte(path, 258, 'C');
    table_.GoToRecord(0);
    EXPECT_EQ(table_.GetField("OBJEKT"), "CDAR");

    // A second table object opens the same file, and the tool looks into it.
    TqdDBF second;
    second.SetFileName(Utf8(path));
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(second.RecordCount(), 1);
    EXPECT_EQ(second.GetField("OBJEKT"), "CDAR");
    second.Close();
    const Outcome info = RunTool({"info", Utf8(path)});
    EXPECT_EQ(info.code, dbftool::kExitOk) << info.err;
    EXPECT_THAT(Reports(), ::testing::IsEmpty());
}

// Another program renames the open table aside and puts another file under its name.
// The header operations that follow (the MDX flag, the date Close stamps) still reach
// the open file, on a network file system too, where no second handle is kept.
TEST_F(FileSystemTest, HeaderWritesStayWithTheOpenFileWhenItsNameIsReplaced) {
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "network file system" : "local file system");
        MemoryFiles files;
        files.SetRemote(remote);
        PutMemoryTable(files);
        const UsingFiles using_(files);
        std::string withMdx = *files.Get(kMemoryTable);
        withMdx[layout::kMdxFlag] = 1;
        files.Put(kMemoryTable, withMdx);
        files.Put("/d/other.dbf", withMdx);

        TqdDBF table;
        table.Today = [] { return TableDate{30, 1, 2}; };
        table.SetFileName(kMemoryTable);
        ASSERT_TRUE(table.Open());
        ASSERT_EQ(files.Link(kMemoryTable, "/d/aside.dbf"), std::error_code());
        ASSERT_EQ(files.Rename("/d/other.dbf", kMemoryTable), std::error_code());
        table.DropMdx(kMemoryTable);
        table.Close();

        EXPECT_EQ(*files.Get(kMemoryTable), withMdx) << "the file now under the name";
        const std::string opened = *files.Get("/d/aside.dbf");
        EXPECT_EQ(opened[layout::kMdxFlag], 0);
        EXPECT_EQ(opened.substr(layout::kYear, 3), std::string({30, 1, 2}));
    }
}

// The file layer in memory reads a name however it is spelled as the path library reads
// it: relative from the root, doubled separators, "." and "..", a folder's trailing "/".
TEST(MemoryFilesTest, EverySpellingOfANameReachesOneFile) {
    MemoryFiles files;
    files.Put("/d/t.dbf", "table");
    for (const std::string spelling :
         {"/d/t.dbf", "d/t.dbf", "/d//t.dbf", "/d/./t.dbf", "/d/x/../t.dbf", "/../d/t.dbf"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(files.Get(spelling), "table");
        EXPECT_EQ(files.KindOf(spelling), PathKind::kFile);
    }
    for (const std::string folder : {"/d", "/d/", "d", "/d/.", "/d/x/.."}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(files.KindOf(folder), PathKind::kFolder);
        EXPECT_THAT(files.List(folder), ::testing::ElementsAre("t.dbf"));
    }
    EXPECT_EQ(files.KindOf("/"), PathKind::kFolder);
    EXPECT_THAT(files.List("/"), ::testing::ElementsAre("d"));

    // A file made and one removed under other spellings than the folder synced: both
    // outlive a crash.
    files.Put("/d/gone.dbf", "old");
    ASSERT_NE(files.Open("d/./n.dbf", TableFile::Mode::kCreateNew), nullptr);
    ASSERT_EQ(files.Remove("/d/x/../gone.dbf"), std::error_code());
    EXPECT_EQ(files.SyncFolder("/d/"), std::error_code());
    files.Reboot(MemoryFiles::Unsynced::kLost);
    EXPECT_EQ(files.Get("/d/n.dbf"), "");
    EXPECT_EQ(files.Get("/d/gone.dbf"), std::nullopt);
    EXPECT_EQ(files.Get("/d/t.dbf"), "table");
}

}  // namespace
}  // namespace vkm::dbf::testing
