// Tables checked against readers and writers nobody here wrote: Python's dbfread and
// dbf packages and GDAL's ogrinfo / ogr2ogr (Debian packages python3-dbfread,
// python3-dbf, gdal-bin).
#include <gmock/gmock.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "TableFixture.h"
#include "Tool.h"
#include "dbf/Cp1250.h"

#ifdef _WIN32
// Microsoft's C runtime offers these two functions only under the underscored names, so the rest
// of the file can use the POSIX spelling.
#define popen _popen
#define pclose _pclose
#endif

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Standard output of `command`; the test fails when it does not exit with 0.
std::string RunCommand(const std::string& command) {
    std::string output;
    // The redirect folds standard error into the same pipe. A script's traceback therefore appears
    // in the failure message, but a warning from a tool also becomes part of the text that the
    // exact comparisons see.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char chunk[4096];
    // A read of 0 bytes means the command has closed its end, so output longer than one chunk is
    // gathered whole. Appending by count keeps NUL bytes.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, got);
    // Closing waits for the command to end and yields its status. A failure is recorded but the
    // output is still returned, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}

// Single quotes make the shell take spaces and dollar signs literally; the path itself must hold
// no single quote.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

const std::string kScripts = VKM_INTEROP_SCRIPTS;

class InteropTest : public TableTest {
  protected:
    // Our table: text with Czech letters, numbers, dates, logicals and a deleted record.
    // `indexed`: OBJEKT and DATUM name index files kept by every write, and a memo store
    // lies beside the table; the table file reads the same.
    std::filesystem::path WriteOwnTable(bool indexed = false) {
        // Each variant gets its own directory, because tests call this twice in one fixture and
        // the index files and memo store land beside the table.
        std::filesystem::create_directory(Path(indexed ? "indexed" : "plain"));
        const auto path = Path(indexed ? "indexed" : "plain") / "own.dbf";
        CreateTable(table_, path,
                    {{"OBJEKT", 'C', 8},
                     {"POPIS", 'C', 22},
                     {"MNM", 'F', 10, 4},
                     {"POCET", 'N', 4},
                     {"DATUM", 'D', 8},
                     {"OK", 'L', 1}});
        if (indexed) {
            // The table is patched on disk before it is opened. The first field descriptor starts
            // at byte 32, after the file header, and DATUM, the fifth field, has its own at 5 * 32
            // = 160. The 14 bytes from offset 18 run to the descriptor's end: three bytes, a name
            // right-aligned in 8 and an extension in 3, so "   DATUM" and "IX " give DATUM.IX. The
            // explicit length 14 is needed because the literals contain NULs, where a plain
            // conversion would stop.
            std::string bytes = ReadBytes(path);
            bytes.replace(32 + 18, 14, std::string("\0\0\0 OBJEKTYIDX", 14));  // unique
            bytes.replace(5 * 32 + 18, 14, std::string("\1\1\0   DATUMIX ", 14));
            WriteBytes(path, bytes);
        }
        table_.SetFileName(path.string());
        EXPECT_TRUE(table_.Open());
        table_.SetStoreByIndex(indexed);
        AppendRow({"ZDAR", text::Utf8ToCp1250("Žďár n. S."), "245.0000", "12", "20240307", "T"});
        AppendRow({"BRNO", text::Utf8ToCp1250("Brno – střed"), "-1.5000", "0", "20231231", "F"});
        AppendRow({"JIHL", "Jihlava", "0.0001", "9999", "20000101", "T"});
        // Records count from 0, so this is BRNO. Deleting only marks it: its values stay in the
        // file, and the dbfread test still reads them.
        table_.GoToRecord(1);
        EXPECT_EQ(table_.Delete(1), kRecordWritten);
        table_.Close();
        if (indexed) {
            // Two entries of 4 + 8 bytes make 24: both key fields are 8 wide, and of the three
            // rows the deleted one has no entry left.
            EXPECT_EQ(ReadBytes(path.parent_path() / "OBJEKTY.IDX").size(), 2u * (4 + 8));
            EXPECT_EQ(ReadBytes(path.parent_path() / "DATUM.IX").size(), 2u * (4 + 8));
            WriteBytes(path.parent_path() / "note.txt", "memo");
            EXPECT_TRUE(table_.StoreMemoFile(1, (path.parent_path() / "note.txt").string()));
        }
        EXPECT_TRUE(Reports().empty());
        return path;
    }
};

TEST_F(InteropTest, DbfreadReadsOurTables) {
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "plain");
        const auto path = WriteOwnTable(indexed);
        // The script prints the field list, then the live records, then the deleted ones behind a
        // star, so BRNO comes last although it is second in the file. Both variants must give
        // identical text.
        EXPECT_EQ(RunCommand(VKM_PYTHON3 " " + Quoted(kScripts + "/read_with_dbfread.py") + " " +
                             Quoted(path)),
                  "OBJEKT:C:8:0 POPIS:C:22:0 MNM:F:10:4 POCET:N:4:0 DATUM:D:8:0 OK:L:1:0\n"
                  R"({"OBJEKT": "ZDAR", "POPIS": "Žďár n. S.", "MNM": 245.0, "POCET": 12, )"
                  R"("DATUM": "2024-03-07", "OK": true})"
                  "\n"
                  R"({"OBJEKT": "JIHL", "POPIS": "Jihlava", "MNM": 0.0001, "POCET": 9999, )"
                  R"("DATUM": "2000-01-01", "OK": true})"
                  "\n"
                  R"(* {"OBJEKT": "BRNO", "POPIS": "Brno – střed", "MNM": -1.5, "POCET": 0, )"
                  R"("DATUM": "2023-12-31", "OK": false})"
                  "\n");
    }
}

TEST_F(InteropTest, OgrinfoReadsOurTables) {
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "plain");
        const auto path = WriteOwnTable(indexed);
        // The encoding is given explicitly so that the Czech letters are decoded as CP1250. Only
        // fragments of the output are checked, as the rest is ogrinfo's own wording.
        const std::string out = RunCommand(
            std::string(VKM_OGRINFO) + " -ro -al --config SHAPE_ENCODING CP1250 " + Quoted(path));
        // The count includes the deleted record, though it is not listed: feature numbers are
        // record positions from 0, so the listing goes from 0 to 2.
        EXPECT_THAT(out, HasSubstr("Feature Count: 3"));
        EXPECT_THAT(out, HasSubstr("MNM: Real (10.4)"));
        EXPECT_THAT(out, HasSubstr("OGRFeature(own):0\n"
                                   "  OBJEKT (String) = ZDAR\n"
                                   "  POPIS (String) = Žďár n. S.\n"
                                   "  MNM (Real) = 245.0000\n"
                                   "  POCET (Integer) = 12\n"
                                   "  DATUM (Date) = 2024/03/07\n"
                                   "  OK (String) = T\n"));
        EXPECT_THAT(out, HasSubstr("OGRFeature(own):2\n"
                                   "  OBJEKT (String) = JIHL\n"
                                   "  POPIS (String) = Jihlava\n"
                                   "  MNM (Real) = 0.0001\n"));
        EXPECT_THAT(out, Not(HasSubstr("BRNO")));  // the deleted record is skipped
    }
}

TEST_F(InteropTest, TablesOfPythonDbfOpenHere) {
    const auto path = Path("foreign.dbf");
    RunCommand(VKM_PYTHON3 " " + Quoted(kScripts + "/write_with_dbf.py") + " " + Quoted(path));
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    ASSERT_EQ(table_.FieldCount(), 6);
    // Field numbers start at 1, so 3 is the Mnm column. Here it has type N, where our own table
    // uses F.
    EXPECT_EQ(table_.FieldDef(3).Type(), 'N');
    EXPECT_EQ(table_.FieldDef(3).Places(), 4);
    ASSERT_EQ(table_.RecordCount(), 3);
    // Rows stand in file order, and the last item is the deletion mark. BRNO is expected in the
    // middle, so stepping with Next must also stop at deleted records.
    const std::vector<std::vector<std::string>> expected = {
        {"ZDAR", "Žďár n. S.", "245.0000", "12", "20240307", "T", " "},
        {"BRNO", "Brno – střed", "-1.5000", "0", "20231231", "F", "*"},
        {"JIHL", "Jihlava", "0.0001", "9999", "20000101", "T", " "}};
    table_.First();
    for (const auto& row : expected) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(text::Cp1250ToUtf8(table_.GetField("Objekt")), row[0]);
        EXPECT_EQ(text::Cp1250ToUtf8(table_.GetField("Popis")), row[1]);
        EXPECT_EQ(table_.GetField("Mnm"), row[2]);
        EXPECT_EQ(table_.GetField("Pocet"), row[3]);
        EXPECT_EQ(table_.GetField("Datum"), row[4]);
        EXPECT_EQ(table_.GetField("Ok"), row[5]);
        EXPECT_EQ(table_.CurrentRecDeleted(), row[6] == "*");
        table_.Next();
    }
}

TEST_F(InteropTest, TablesOfOgr2ogrOpenHere) {
    const auto csv = Path("sites.csv");
    // The quoted comma must survive as part of the text and not split the row into a fourth
    // column.
    WriteBytes(csv, "objekt,popis,mnm\nZDAR,\"Žďár n. S., vrt\",245.5\nBRNO,Brno,-1.25\n");
    const auto path = Path("sites.dbf");
    // Without type detection the CSV driver hands over every column as text, and mnm would not
    // become a numeric field. The target comes before the source in ogr2ogr's arguments.
    RunCommand(std::string(VKM_OGR2OGR) + " -f 'ESRI Shapefile' -lco ENCODING=CP1250 " +
               "-oo AUTODETECT_TYPE=YES " + Quoted(path) + " " + Quoted(csv));
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    ASSERT_EQ(table_.FieldCount(), 3);
    EXPECT_EQ(table_.FieldDef(3).Name(), "mnm");  // GDAL keeps the case; lookup ignores it
    ASSERT_EQ(table_.RecordCount(), 2);
    table_.First();
    EXPECT_EQ(table_.GetField("OBJEKT"), "ZDAR");
    EXPECT_EQ(text::Cp1250ToUtf8(table_.GetField("POPIS")), "Žďár n. S., vrt");
    // Compared as a number, because GDAL chooses the field's width and decimals and so how many
    // zeros follow 245.5.
    EXPECT_EQ(std::stod(table_.GetField("MNM")), 245.5);
    table_.Next();
    EXPECT_EQ(table_.GetField("OBJEKT"), "BRNO");
    EXPECT_EQ(std::stod(table_.GetField("MNM")), -1.25);
}

TEST_F(InteropTest, PythonDbfShowsTheFieldsOfTablesMadeByTheTool) {
    const auto path = Path("tool.dbf");
    // The first column carries the deletion mark, empty for a live row. The second row also leaves
    // DATUM empty, which must come back as None and not as some date.
    std::istringstream in("deleted,OBJEKT,MNM,DATUM\n,Žďár,1.5,20240307\n*,BRNO,-2,\n");
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(dbftool::Run({"create", path.string(), "OBJEKT:C:8", "MNM:F:8:2", "DATUM:D:8"}, in,
                           out, err),
              dbftool::kExitOk)
        << err.str();
    // The expected text has the names in lower case and numbers as floats, so the -2 given to the
    // tool returns as -2.0. The deleted row is still listed, behind its star.
    EXPECT_EQ(
        RunCommand(VKM_PYTHON3 " " + Quoted(kScripts + "/fields_with_dbf.py") + " " + Quoted(path)),
        "objekt mnm datum\n"
        "Žďár|1.5|2024-03-07\n"
        "* BRNO|-2.0|None\n");
}

}  // namespace
}  // namespace vkm::dbf::testing
