// FileName, Open and Close, damaged files, and the header operations.
#include <filesystem>
#include <string>

#include "TableFixture.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using Log = std::vector<std::string>;

class OpenCloseTest : public TableTest {};

TEST_F(OpenCloseTest, FileNameKeepsItsCaseWhereNamesAreCaseSensitive) {
    const auto path = Path("Sites.DBF");
    CreateTable(table_, path, SiteRegisterFields());
    std::string seen;
    // The hook gets the name as the caller gave it, while FileName() returns the stored form;
    // hence the two different expected values below.
    table_.OnAsSigned = [&](TqdDBF&, std::string& name) { seen = name; };
    table_.SetFileName(path.string());
    EXPECT_EQ(seen, path.string());
    EXPECT_EQ(table_.FileName(), StoredFileName(path.string()));
    EXPECT_TRUE(table_.FileIsExist());
    EXPECT_TRUE(table_.Open());
}

TEST_F(OpenCloseTest, OnAsSignedMayChangeTheName) {
    const auto real = Path("real.dbf");
    CreateTable(table_, real, ExportFields());
    // The hook takes the name by reference, so what it assigns is what the table keeps. No
    // other.dbf is ever created, so FileIsExist() can pass only through the replaced name.
    table_.OnAsSigned = [&](TqdDBF&, std::string& name) { name = real.string(); };
    table_.SetFileName(Path("other.dbf").string());
    EXPECT_EQ(table_.FileName(), StoredFileName(real.string()));
    EXPECT_TRUE(table_.FileIsExist());
}

TEST_F(OpenCloseTest, MissingFileFailsWithoutMessage) {
    // A directory with a table's name exists as a path but is no file, and has to fail just like a
    // missing one.
    std::filesystem::create_directory(Path("folder.dbf"));
    for (const std::string name : {"missing.dbf", "folder.dbf"}) {
        SCOPED_TRACE(name);
        table_.SetFileName(Path(name).string());
        EXPECT_FALSE(table_.FileIsExist());
        EXPECT_FALSE(table_.Open());
        // Not even OnPassword is logged: the missing file ends Open before the password is asked
        // for.
        EXPECT_TRUE(log_.empty());
        EXPECT_FALSE(table_.FileIsOpen());
    }
}

TEST_F(OpenCloseTest, EmptyTableOpensWithItsFieldsAndNoRecord) {
    const auto path = Path("sites.dbf");
    CreateTable(table_, path, SiteRegisterFields());
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    EXPECT_EQ(log_, (Log{"OnPassword", "OnOpened true"}));  // no OnLoaded
    EXPECT_TRUE(table_.FileIsOpen());
    EXPECT_EQ(table_.FieldCount(), 7);
    EXPECT_EQ(table_.RecordCount(), 0);
    EXPECT_EQ(table_.FieldDef(5).Name(), "1M");
    EXPECT_EQ(table_.Header().RecordLength(), 81);
}

TEST_F(OpenCloseTest, OpenLoadsTheFirstRecord) {
    const auto path = Path("sites.dbf");
    CreateAndOpen(path, SiteRegisterFields());
    AppendRow({"BRNO", "Brno - Zabovresky"});
    AppendRow({"JIHL", "Jihlava"});
    table_.Close();
    // Drops the OnClosed of the Close above, so the log holds the events of the second Open alone.
    log_.clear();
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    EXPECT_EQ(log_, (Log{"OnPassword", "OnLoaded", "OnOpened true"}));
    // The current record is counted from 0, so 0 is the BRNO row appended first.
    EXPECT_EQ(table_.CurrentRec(), 0);
    EXPECT_EQ(table_.GetField("Objekt"), "BRNO");
}

TEST_F(OpenCloseTest, TableOfExactly128FieldsOpens) {
    std::vector<FieldDefinition> fields;
    for (int i = 1; i <= 128; ++i) fields.push_back({"F" + std::to_string(i), 'C', 1});
    const auto path = Path("wide.dbf");
    CreateAndOpen(path, fields);
    EXPECT_EQ(table_.FieldCount(), 128);
    // 32 bytes of header, 128 descriptors of 32 bytes and the closing 0x0D make 4129. One
    // descriptor more is refused, as DamagedFilesAreRefused shows.
    EXPECT_EQ(table_.Header().HeaderLength(), 32 * 128 + 33);
}

TEST_F(OpenCloseTest, PasswordIsComparedAsSet) {
    const auto path = Path("secret.dbf");
    CreateTable(table_, path, ExportFields());
    table_.SetFileName(path.string());
    table_.SetPassword("Tajne");
    // The getter returns the password in lower case, but Open compares with the text as it was
    // set: "tajne" fails below and "Tajne" opens.
    EXPECT_EQ(table_.Password(), "tajne");

    std::string answer = "tajne";
    // Takes the place of the handler that logs, so no OnPassword entry appears in the log checked
    // below.
    table_.OnPassword = [&](TqdDBF&, std::string& pass) { pass = answer; };
    EXPECT_FALSE(table_.Open());
    EXPECT_EQ(log_, Log{"Error: No password match"});
    EXPECT_FALSE(table_.FileIsOpen());

    answer = "Tajne";
    EXPECT_TRUE(table_.Open());
    table_.Close();

    table_.SetPassword("");
    answer = "whatever";
    EXPECT_TRUE(table_.Open());
}

// A valid site register of two records, then one damage per case.
TEST_F(OpenCloseTest, DamagedFilesAreRefused) {
    const auto good = Path("good.dbf");
    CreateAndOpen(good, SiteRegisterFields());
    AppendRow({"BRNO", "Brno"});
    AppendRow({"JIHL", "Jihlava"});
    table_.Close();
    const std::string valid = ReadBytes(good);
    // The header takes 32 + 7 * 32 + 1 = 257 bytes, each of the two records 81, and the end mark
    // 1: 420 in all. The offsets used in the cases below rest on this layout.
    ASSERT_EQ(valid.size(), 257u + 2 * 81 + 1);

    // Overwrites a 16-bit header value, low byte first: 100 is stored as 0x64 0x00.
    auto with16 = [&](std::size_t at, std::uint16_t v) {
        std::string b = valid;
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
        return b;
    };
    auto withoutEndOfDescriptors = [&] {
        std::string b = valid;
        // The seven descriptors end at 32 + 7 * 32 = 256, so this is the 0x0D that closes them.
        // The file keeps its length and the first record follows directly.
        b[256] = 'X';
        return b;
    };
    // Repeats the first descriptor 129 times behind the original 32 header bytes, one more than
    // the 128 that TableOfExactly128FieldsOpens accepts. The list is closed with 0x0D, so a
    // missing terminator is not what is tested.
    auto with129Descriptors = [&] {
        std::string b = valid.substr(0, 32);
        const std::string descriptor = valid.substr(32, 32);
        for (int i = 0; i < 129; ++i) b += descriptor;
        return b + "\x0D\x1A";
    };
    // The cuts fall at different depths: 20 bytes is inside the fixed header, 32 + 3 * 32 + 10 =
    // 138 is inside the fourth descriptor, and 256 is just before the 0x0D. A record length of 80
    // is one byte less than the fields need, and a header length of 100 points into the third
    // descriptor.
    const std::pair<std::string, std::string> cases[] = {
        {"zero-length file", ""},
        {"truncated header", valid.substr(0, 20)},
        {"header alone", valid.substr(0, 32)},
        {"truncated descriptor", valid.substr(0, 32 + 3 * 32 + 10)},
        {"descriptors without 0x0D", valid.substr(0, 256)},
        {"0x0D overwritten, records follow", withoutEndOfDescriptors()},
        {"129 descriptors", with129Descriptors()},
        {"record length smaller than the fields", with16(layout::kRecordLength, 80)},
        {"record length 0", with16(layout::kRecordLength, 0)},
        {"header length inside the descriptors", with16(layout::kHeaderLength, 100)},
        {"negative record count",
         [&] {
             std::string b = valid;
             // The record count is stored in bytes 4 to 7, low byte first, so 0x80 in byte 7 sets
             // the sign bit of a 32-bit count.
             b[7] = '\x80';
             return b;
         }()},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const auto path = Path("damaged.dbf");
        WriteBytes(path, bytes);
        log_.clear();
        table_.SetFileName(path.string());
        EXPECT_FALSE(table_.Open());
        // The password is asked for before the contents are judged, and a refused file gives no
        // OnOpened.
        EXPECT_EQ(log_, (Log{"OnPassword", "Error: Cannot open DBF file"}));
        EXPECT_FALSE(table_.FileIsOpen());
        // The same table object held BRNO and JIHL earlier; after a refusal it must not serve
        // values left over from them.
        EXPECT_EQ(table_.GetField("OBJEKT"), "");
        EXPECT_EQ(ReadBytes(path), bytes);  // a refused file is not touched
    }
}

TEST_F(OpenCloseTest, ForeignRecordLengthLongerThanTheFieldsIsAccepted) {
    const auto path = Path("padded.dbf");
    CreateTable(table_, path, ExportFields());
    // Records of the export fields take 31 bytes, so 40 leaves 9 bytes that no field covers. One
    // byte is enough to poke, since the high byte of 31 is already 0. A length that is too short
    // is refused, as in the case of 80 above.
    PokeByte(path, layout::kRecordLength, 40);
    table_.SetFileName(path.string());
    EXPECT_TRUE(table_.Open());
}

TEST_F(OpenCloseTest, EveryCloseRefreshesTheDate) {
    const auto path = Path("export.dbf");
    CreateTable(table_, path, ExportFields());
    // The file starts with year 15, so the year 24 found after Close can only come from the new
    // Today.
    ASSERT_EQ(ByteAt(path, layout::kYear), 15);
    table_.Today = [] { return TableDate{24, 12, 31}; };
    table_.SetFileName(path.string());
    // ReadOnly does not keep Close from stamping the date; the open mode dbfReadOnlyFile does, as
    // ReadOnlyFileOpenWritesNothing shows.
    table_.SetReadOnly(true);
    ASSERT_TRUE(table_.Open());
    table_.Close();
    EXPECT_EQ(ReadBytes(path).substr(1, 3), "\x18\x0C\x1F");
    // The header in memory gets the new date too, and can still be read after Close.
    EXPECT_EQ(table_.Header().Date(), (TableDate{24, 12, 31}));
    EXPECT_EQ(log_.back(), "OnClosed");
}

TEST_F(OpenCloseTest, CloseRepairsTheMissingEndMark) {
    const auto path = Path("export.dbf");
    CreateAndOpen(path, ExportFields());
    AppendRow({"20240307", "9.05", "1.5", "2.5"});
    AppendRow({"20240307", "9.15", "1.6", "2.6"});
    // The header takes 32 + 4 * 32 + 1 = 161 bytes and each record 31, so 223 bytes leave no room
    // for a mark. Close brings the file to 224.
    EXPECT_EQ(ReadBytes(path).size(), 161u + 2 * 31);  // no 0x1A while appending
    table_.Close();
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 161u + 2 * 31 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(log_.back(), "OnClosed");
}

TEST_F(OpenCloseTest, CloseReportsTheMissingEndMarkWhenItMayNotWrite) {
    const std::pair<std::string, bool> cases[] = {{"read-only", true}, {"locked", false}};
    for (const auto& [label, readOnly] : cases) {
        SCOPED_TRACE(label);
        const auto path = Path(label + ".dbf");
        CreateAndOpen(path, ExportFields());
        AppendRow({"20240307", "9.05", "1.5", "2.5"});
        // Two reasons not to write: the table's own ReadOnly setting, or the lock flag set
        // directly in the file, as another program would leave it.
        if (readOnly)
            table_.SetReadOnly(true);
        else
            PokeByte(path, layout::kLockFlag, 1);
        log_.clear();
        table_.Close();
        EXPECT_EQ(log_, (Log{"Error: Missing EOF mark", "OnClosed"}));
        // 161 + 31 = 192 bytes: the mark is reported as missing but not added.
        EXPECT_EQ(ReadBytes(path).size(), 161u + 31);
        EXPECT_FALSE(table_.FileIsOpen());
        // Both cases share one table object. Left on, ReadOnly would keep the second case from
        // showing what the lock flag does by itself.
        table_.SetReadOnly(false);
    }
}

TEST_F(OpenCloseTest, TableEmptiedWhileOpenClosesWithAReport) {
    const auto path = Path("export.dbf");
    CreateAndOpen(path, ExportFields());
    // Empties the file behind the back of the open table, so Close finds neither an end mark nor a
    // header.
    std::filesystem::resize_file(path, 0);
    table_.Close();
    EXPECT_EQ(log_, (Log{"Error: Missing EOF mark", "Warning: File too remote", "OnClosed"}));
    EXPECT_FALSE(table_.FileIsOpen());
    // Close must not write a date or an end mark into the emptied file.
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(OpenCloseTest, SaveOnCloseWritesTheCurrentRecordOnlyWhenRepairing) {
    const auto path = Path("export.dbf");
    CreateAndOpen(path, ExportFields());
    AppendRow({"20240307", "9.05", "1.5", "2.5"});
    table_.SetSaveOnClose(true);
    // Changes the current record in memory without a Post, so the value reaches the file only if
    // Close saves it. The append above left the end mark off, which makes this Close a repairing
    // one.
    table_.SetField("Data1", "7.5");
    table_.Close();
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    EXPECT_EQ(table_.GetField("Data1"), "7.5");

    table_.SetField("Data1", "8.5");  // the end mark is there: nothing is saved
    table_.Close();
    // Close keeps the file name, so Open needs no new SetFileName.
    ASSERT_TRUE(table_.Open());
    EXPECT_EQ(table_.GetField("Data1"), "7.5");
}

TEST_F(OpenCloseTest, SettingFileNameClosesTheOpenTable) {
    const auto path = Path("export.dbf");
    CreateAndOpen(path, ExportFields());
    // Even the name the table already has closes it. Nothing was appended, so the end mark is in
    // place and OnClosed is the only entry.
    table_.SetFileName(path.string());
    EXPECT_FALSE(table_.FileIsOpen());
    EXPECT_EQ(log_, Log{"OnClosed"});
}

// A table opened for reading only: a write-protected file opens, every write is refused
// and Close leaves the file byte for byte as it was: no date, no end mark, no flags.
TEST_F(OpenCloseTest, ReadOnlyFileOpenWritesNothing) {
    const auto path = Path("export.dbf");
    CreateAndOpen(path, ExportFields());
    AppendRow({"20240307", "9.05", "1.5", "2.5"});
    AppendRow({"20240307", "9.10", "1.6", "2.6"});
    table_.Close();
    std::string bytes = ReadBytes(path);
    bytes.pop_back();  // no end mark, as a crashed writer leaves it
    // The odd year and the set flag make a stamped date or a cleared flag show up when the bytes
    // are compared at the end.
    bytes[layout::kYear] = 99;
    bytes[layout::kMdxFlag] = 1;
    WriteBytes(path, bytes);
    WriteBytes(Path("export.mdx"), "companion");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);

    table_.SetOpenMode(TOpenMode::dbfReadOnlyFile);
    // With the end mark missing, a writable table would save its current record on Close, as in
    // SaveOnCloseWritesTheCurrentRecordOnlyWhenRepairing. The read-only open has to win over that.
    table_.SetSaveOnClose(true);
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    EXPECT_EQ(table_.RecordCount(), 2);
    table_.Next();
    EXPECT_EQ(table_.GetField("Cas"), "9.10");
    log_.clear();
    table_.SetField("Data1", "7.5");
    EXPECT_EQ(table_.Post(1), kWriteRefused);
    EXPECT_EQ(table_.Delete(1), kWriteRefused);
    // Calls whose result is not checked here, such as Append, Unlock and StampDate, are covered by
    // the comparison of the file's bytes after Close.
    table_.Append();
    EXPECT_FALSE(table_.Lock());
    table_.Unlock();
    EXPECT_FALSE(table_.IncRecordCount());
    table_.StampDate();
    table_.DropMdx(path.string());
    EXPECT_FALSE(table_.IsLocked());
    table_.Close();
    // Both entries come from Close: the refused calls before it log nothing.
    EXPECT_EQ(log_, (Log{"Error: Missing EOF mark", "OnClosed"}));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_TRUE(std::filesystem::exists(Path("export.mdx")));

    // The mode is the caller's choice per Open; ReadOnly alone still stamps the date.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    table_.SetOpenMode(TOpenMode::dbfReadWrite);
    table_.SetReadOnly(true);
    ASSERT_TRUE(table_.Open());
    table_.Close();
    // The year 99 poked in above is gone, so this Close did write the date.
    EXPECT_EQ(ByteAt(path, layout::kYear), kCreated.year);
}

class HeaderOperationsTest : public TableTest {};

TEST_F(HeaderOperationsTest, LockSetsAndUnlockClearsTheFlag) {
    const auto path = Path("sites.dbf");
    CreateAndOpen(path, SiteRegisterFields());  // a second open beside the open table
    EXPECT_FALSE(table_.IsLocked());
    EXPECT_TRUE(table_.Lock());
    EXPECT_EQ(ByteAt(path, layout::kLockFlag), 1);
    EXPECT_TRUE(table_.IsLocked());
    // The flag does not tell who set it: a second Lock fails even for the table that holds the
    // first.
    EXPECT_FALSE(table_.Lock());
    table_.Unlock();
    EXPECT_EQ(ByteAt(path, layout::kLockFlag), 0);
    EXPECT_TRUE(log_.empty());
}

TEST_F(HeaderOperationsTest, UnreachableTableCountsAsLocked) {
    table_.SetFileName(Path("missing.dbf").string());
    // A table that cannot be reached reports itself as locked, so a caller that asks before
    // writing holds back.
    EXPECT_TRUE(table_.IsLocked());
    EXPECT_FALSE(table_.Lock());
    table_.StampDate();
    EXPECT_FALSE(table_.IncRecordCount());
    // One warning from each of the four calls above: IsLocked, Lock, StampDate and IncRecordCount.
    EXPECT_EQ(log_, (Log(4, "Warning: File too remote")));
}

TEST_F(HeaderOperationsTest, IncRecordCountAndStampDateWriteFileAndHeader) {
    const auto path = Path("sites.dbf");
    CreateAndOpen(path, SiteRegisterFields());
    table_.Today = [] { return TableDate{26, 1, 2}; };
    // Raises the count in the file and in the header in memory from 0 to 1, although no record is
    // appended.
    EXPECT_TRUE(table_.IncRecordCount());
    table_.StampDate();
    EXPECT_EQ(table_.RecordCount(), 1);
    // Bytes 1 to 3 hold the date 26, 1, 2, and bytes 4 to 7 the count 1, low byte first. The
    // length 7 is given because the string would otherwise end at its first zero byte.
    EXPECT_EQ(ReadBytes(path).substr(1, 7), std::string("\x1A\x01\x02\x01\0\0\0", 7));
}

TEST_F(HeaderOperationsTest, DropMdxClearsTheFlagAndDeletesTheCompanion) {
    // The companion's extension in any letter case; other files stay.
    const std::pair<std::string, std::string> cases[] = {
        {"sites.dbf", "sites.mdx"}, {"T.DBF", "T.MDX"}, {"T.DBF", "T.Mdx"}};
    for (const auto& [table, companion] : cases) {
        SCOPED_TRACE(companion);
        const auto path = Path(table);
        CreateTable(table_, path, SiteRegisterFields());
        PokeByte(path, layout::kMdxFlag, 1);
        WriteBytes(Path(companion), "index");
        // Its name begins like that of T.DBF, so it would be lost if companions were matched by a
        // prefix and not by the whole name.
        WriteBytes(Path("T2.MDX"), "other table");
        table_.SetFileName(path.string());
        // The table is named but not open here; DropMdx works on the file at the path it is given.
        table_.DropMdx(path.string());
        EXPECT_EQ(ByteAt(path, layout::kMdxFlag), 0);
        EXPECT_FALSE(std::filesystem::exists(Path(companion)));
        EXPECT_TRUE(std::filesystem::exists(Path("T2.MDX")));
        EXPECT_TRUE(log_.empty());
    }
}

TEST_F(HeaderOperationsTest, DroppedMdxFlagStaysDroppedAfterAppend) {
    const auto path = Path("sites.dbf");
    CreateTable(table_, path, SiteRegisterFields());
    PokeByte(path, layout::kMdxFlag, 1);
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    // Open has already read the header with the flag set. If DropMdx cleared the flag in the file
    // alone, a later header write from memory could bring it back.
    table_.DropMdx(path.string());
    AppendRow({"BRNO", "Brno"});
    EXPECT_EQ(table_.RecordCount(), 1);
    EXPECT_EQ(ByteAt(path, layout::kMdxFlag), 0);
}

TEST_F(HeaderOperationsTest, DropMdxOnAnUnreachableTableKeepsTheCompanion) {
    WriteBytes(Path("sites.mdx"), "index");
    table_.SetFileName(Path("sites.dbf").string());
    // No sites.dbf was created, so there is no flag to clear, and the companion must then stay as
    // well.
    table_.DropMdx(Path("sites.dbf").string());
    EXPECT_EQ(log_, Log{"Warning: Cannot open table"});
    EXPECT_TRUE(std::filesystem::exists(Path("sites.mdx")));
}

TEST(DefaultReporters, ReceiveReportsWithoutHandlers) {
    std::vector<std::string> seen;
    SetDefaultReporters([&](const std::string& m) { seen.push_back("error " + m); },
                        [&](const std::string& m) { seen.push_back("warning " + m); });
    TqdDBF table;
    table.ReportError("Cannot open DBF file");
    table.ReportWarning("File too remote");
    // A table's own handler replaces the default reporter: "x" is seen once, as "handler x", and
    // not also as "error x".
    table.OnError = [&](TqdDBF&, const std::string& m) { seen.push_back("handler " + m); };
    table.ReportError("x");
    // The default reporters outlast this table and hold a reference to the local `seen`, so they
    // must be taken out before the test returns.
    SetDefaultReporters(nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"error Cannot open DBF file",
                                              "warning File too remote", "handler x"}));
}

}  // namespace
}  // namespace vkm::dbf::testing
