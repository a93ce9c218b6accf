// Defining fields and creating tables: descriptors and files byte for byte.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "TableFixture.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using namespace std::string_literals;

// Checks what the table engine writes when fields are defined and files are created, down to
// single bytes. The DefineField tests need no file: they define a field and read its 32-byte
// descriptor back, whole through DescriptorBytes or part by part. The CreateTable tests create a
// file through the fixture's table_ and compare it with a header built by hand and with the
// descriptors still held in memory. Positions count from 1, while the descriptors lie in the file
// from offset 32.
std::string DescriptorBytes(const TqdDBF& table, int posit) {
    const auto& bytes = table.FieldDef(posit).bytes;
    return {bytes.begin(), bytes.end()};
}

struct DefineCase {
    std::string name;
    char type;
    std::uint8_t len;
    std::uint8_t places;
    std::string storedName;
    char storedType;
    std::uint8_t storedLen;
    std::uint8_t storedPlaces;
};

TEST(DefineField, NormalisesNameTypeLengthAndPlaces) {
    // D, M and T are stored with lengths 8, 10 and 6 in place of those given, and N loses its
    // decimal places while F keeps them. The last name has 16 letters and is cut to 11, which
    // fills the name bytes and leaves no room for a closing zero.
    const DefineCase cases[] = {
        {" datum ", 'd', 3, 2, "DATUM", 'D', 8, 0},
        {"poznamka", 'm', 50, 1, "POZNAMKA", 'M', 10, 0},
        {"cas", 't', 1, 0, "CAS", 'T', 6, 0},
        {"Data1", 'f', 8, 3, "DATA1", 'F', 8, 3},
        {"sec", 'n', 4, 2, "SEC", 'N', 4, 0},
        {"platny", 'L', 1, 1, "PLATNY", 'L', 1, 0},
        {"popisMistaMereni", 'C', 255, 0, "POPISMISTAM", 'C', 255, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TqdDBF table;
        ASSERT_TRUE(table.DefineField(1, c.name, c.type, c.len, c.places, "", TFieldReq::dbfUnique,
                                      TSortByIndex::dbfDescending));
        const FieldDescriptor& def = table.FieldDef(1);
        EXPECT_EQ(def.Name(), c.storedName);
        EXPECT_EQ(def.Type(), c.storedType);
        EXPECT_EQ(def.Length(), c.storedLen);
        EXPECT_EQ(def.Places(), c.storedPlaces);
        EXPECT_FALSE(def.HasIndex());
        EXPECT_EQ(table.FieldCount(), 0);  // defining is not opening
    }
}

TEST(DefineField, WritesTheWholeDescriptor) {
    TqdDBF table;
    ASSERT_TRUE(table.DefineField(1, " datum ", 'd', 3, 2, "", TFieldReq::dbfUnique,
                                  TSortByIndex::dbfDescending));
    ASSERT_TRUE(table.DefineField(2, "popis", 'C', 22, 0, "data.ix", TFieldReq::dbfDuplicates,
                                  TSortByIndex::dbfAlternative));
    // Bytes 0-10 hold the name, 11 the type, 16 the length, 17 the places, 18 and 19 the
    // uniqueness and sort choices, 21-31 the index name. Without an index that name is zero bytes,
    // yet the choices are still written. The s suffix keeps the literal from ending at its first
    // zero byte.
    EXPECT_EQ(DescriptorBytes(table, 1),
              "DATUM\0\0\0\0\0\0D\0\0\0\0\x08\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(DescriptorBytes(table, 2), "POPIS\0\0\0\0\0\0C\0\0\0\0\x16\0\x01\x02\0    DATAIX "s);
}

TEST(DefineField, LaysOutTheIdxName) {
    // The stem is cut to 8 characters and pushed right, the extension is cut to 3 and padded on
    // the right, 11 bytes in all. A name without an extension gets IDX. Outer blanks go, but the
    // one inside "a b" stays.
    const std::pair<std::string, std::string> cases[] = {
        {"data.ix", "    DATAIX "},         {"abc", "     ABCIDX"},
        {"mistomereni.ndx", "MISTOMERNDX"}, {" a b .x ", "     A BX  "},
        {"sites.idx2", "   SITESIDX"},
    };
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        TqdDBF table;
        ASSERT_TRUE(table.DefineField(1, "objekt", 'C', 8, 0, given, TFieldReq::dbfUnique,
                                      TSortByIndex::dbfAscending));
        EXPECT_EQ(table.FieldDef(1).IdxName(), stored);
    }
}

TEST(DefineField, RefusesBadDefinitionsAndKeepsTheDescriptor) {
    struct Bad {
        std::uint8_t posit;
        std::string name;
        char type;
        std::uint8_t len;
    };
    const Bad cases[] = {{1, "", 'C', 5},       {1, " \t ", 'C', 5},  {1, "jmeno", 'X', 5},
                         {1, "jmeno", '\0', 5}, {1, "jmeno", 'C', 0}, {0, "jmeno", 'C', 5},
                         {129, "jmeno", 'C', 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.type + " " + std::to_string(c.len));
        TqdDBF table;
        std::vector<std::string> errors;
        table.OnError = [&](TqdDBF&, const std::string& m) { errors.push_back(m); };
        // A good definition comes first, so that a descriptor left alone can be told from one
        // cleared or half overwritten.
        ASSERT_TRUE(table.DefineField(1, "stare", 'N', 3, 0, "", TFieldReq::dbfUnique,
                                      TSortByIndex::dbfAscending));
        const std::string before = DescriptorBytes(table, 1);
        EXPECT_FALSE(table.DefineField(c.posit, c.name, c.type, c.len, 0, "idx",
                                       TFieldReq::dbfUnique, TSortByIndex::dbfAscending));
        EXPECT_EQ(errors, std::vector<std::string>{"Bad field definition"});
        EXPECT_EQ(DescriptorBytes(table, 1), before);
    }
}

class CreateTableTest : public TableTest {};

TEST_F(CreateTableTest, SizesAndLayoutOfNewTables) {
    struct Case {
        std::string label;
        std::vector<FieldDefinition> fields;
        std::uint16_t headerLength;
        std::uint16_t recordLength;
    };
    // The header takes 32 bytes, 32 more for each field and one closing byte: seven fields give 32
    // + 224 + 1 = 257, four give 161. A record is one flag byte plus the field widths, hence
    // length 1 without fields.
    const Case cases[] = {
        {"no fields", {}, 33, 1},
        {"site register", SiteRegisterFields(), 257, 81},
        {"export", ExportFields(), 161, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = Path(c.label + ".dbf");
        // The same table_ serves every case, so four export fields follow the seven of the site
        // register; descriptors left over from the larger table must not reach the file.
        CreateTable(table_, path, c.fields);
        EXPECT_TRUE(log_.empty());
        EXPECT_FALSE(table_.FileIsOpen());
        EXPECT_EQ(table_.FileName(), path.string());

        const std::string bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), c.headerLength + 1u);
        std::string header(32, '\0');
        header[0] = 3;
        header[1] = 15;  // 2015 modulo 100
        header[2] = 3;
        header[3] = 7;
        header[8] = static_cast<char>(c.headerLength & 0xFF);
        header[9] = static_cast<char>(c.headerLength >> 8);
        header[10] = static_cast<char>(c.recordLength & 0xFF);
        header[11] = static_cast<char>(c.recordLength >> 8);
        EXPECT_EQ(bytes.substr(0, 32), header);
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(bytes.substr(32 + 32 * i, 32),
                      DescriptorBytes(table_, static_cast<int>(i + 1)));
        EXPECT_EQ(bytes.substr(c.headerLength - 1u), "\x0D\x1A");
    }
}

TEST_F(CreateTableTest, OnMakeFieldsSuppliesTheDescriptors) {
    // The handler fills in the descriptor parts through its references. A name and type in small
    // letters still reach the file as capitals, and the index name left alone for field 2 is
    // stored as zero bytes.
    table_.OnMakeFields = [](TqdDBF&, int posit, charay11& name, char& type, std::uint8_t& len,
                             std::uint8_t& places, charay11& idx, TFieldReq& req,
                             TSortByIndex& sort) {
        EXPECT_EQ(name, charay11{});  // handed over as zero bytes
        const std::string text = posit == 1 ? "objekt" : "hodnota";
        std::copy(text.begin(), text.end(), name.begin());
        type = posit == 1 ? 'c' : 'f';
        len = posit == 1 ? 8 : 10;  // taken as given, no checks
        places = posit == 1 ? 0 : 4;
        const std::string idxName = "     OBJIDX";
        if (posit == 1) std::copy(idxName.begin(), idxName.end(), idx.begin());
        req = TFieldReq::dbfDuplicates;
        sort = TSortByIndex::dbfAlternative;
    };
    const auto path = Path("made.dbf");
    table_.CreateTable(path.string(), 18, 2);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 32u + 64 + 2);
    EXPECT_EQ(bytes.substr(32, 32), "OBJEKT\0\0\0\0\0C\0\0\0\0\x08\0\x01\x02\0     OBJIDX"s);
    EXPECT_EQ(bytes.substr(64, 32),
              "HODNOTA\0\0\0\0F\0\0\0\0\x0A\x04\x01\x02\0\0\0\0\0\0\0\0\0\0\0\0"s);
}

TEST_F(CreateTableTest, TooManyFieldsLeavesAnExistingFileWhole) {
    const auto path = Path("sites.dbf");
    WriteBytes(path, "keep me");
    // 129 fields need a header of 4161 bytes, which fits 16 bits, so this is the limit on fields
    // at work. The refusal has to come before the file is opened for writing, or the old contents
    // would be lost.
    table_.CreateTable(path.string(), 0, 129);
    EXPECT_EQ(log_, std::vector<std::string>{"Error: Cannot create new DBF file"});
    EXPECT_EQ(ReadBytes(path), "keep me");
}

TEST_F(CreateTableTest, UnwritablePathIsReported) {
    table_.CreateTable(Path("no-such-folder/t.dbf").string(), 0, 0);
    EXPECT_EQ(log_, std::vector<std::string>{"Error: Cannot create new DBF file"});
    EXPECT_FALSE(table_.FileIsOpen());
}

TEST_F(CreateTableTest, LengthsAbove65535AreRangeErrorsBeforeAnyFile) {
    const auto path = Path("huge.dbf");
    // The flag byte lifts a width of 65535 to 65536, and 2047 fields need 32 + 65504 + 1 = 65537
    // header bytes; neither fits 16 bits. The second call also has too many fields, yet it throws
    // instead of reporting, so lengths are checked first.
    EXPECT_THROW(table_.CreateTable(path.string(), 65535, 1), std::length_error);
    EXPECT_THROW(table_.CreateTable(path.string(), 10, 2047), std::length_error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CreateTableTest, ReplacesAnExistingFile) {
    const auto path = Path("sites.dbf");
    // The old file is longer than the new one, so overwriting it without emptying it first would
    // leave a tail.
    WriteBytes(path, std::string(1000, 'x'));
    CreateTable(table_, path, SiteRegisterFields());
    EXPECT_EQ(ReadBytes(path).size(), 258u);
}

}  // namespace
}  // namespace vkm::dbf::testing
