// Record access and the record writes: buffer contents, result codes, events, lock flag.
#include <functional>
#include <stdexcept>
#include <string>

#include "TableFixture.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using Log = std::vector<std::string>;

class RecordsTest : public TableTest {
  protected:
    // The export table with `rows` records, closed off (end mark written) and open again.
    void OpenExportWithRows(int rows) {
        CreateAndOpen(path_, ExportFields());
        for (int i = 0; i < rows; ++i)
            AppendRow({"20240307", std::to_string(i) + ".00", std::to_string(i) + ".5", "0"});
        table_.Close();
        table_.SetFileName(path_.string());
        ASSERT_TRUE(table_.Open());
        log_.clear();
    }
    std::string RecordInFile(int recNo) const {
        return ReadBytes(path_).substr(161 + 31 * static_cast<std::size_t>(recNo), 31);
    }

    std::filesystem::path path_ = Path("export.dbf");
};

TEST_F(RecordsTest, SetFieldPadsAndCutsByType) {
    struct Case {
        char type;
        std::uint8_t length;
        std::uint8_t places;
        std::string value;
        std::string raw;
        std::string trimmed;
    };
    const Case cases[] = {
        {'F', 10, 2, "12.5", "      12.5", "12.5"},
        {'C', 22, 0, "Brno - Zabovresky, vrt 12", "Brno - Zabovresky, vrt",
         "Brno - Zabovresky, vrt"},
        {'C', 8, 0, "ABC", "ABC     ", "ABC"},
        {'C', 8, 0,
         " \xC8"
         "ech ",
         " \xC8"
         "ech   ",
         "\xC8"
         "ech"},  // Windows-1250 byte kept
        {'L', 3, 0, "T", "T  ", "T"},
        {'N', 4, 0, "7", "   7", "7"},
        {'N', 4, 0, "12345", "1234", "1234"},
        {'F', 8, 3, "abc", "     abc", "abc"},  // no check of numbers
        {'M', 10, 0, "12", "        12", "12"},
        {'D', 8, 0, "20240307", "20240307", "20240307"},
        {'D', 8, 0, "2024", "2024    ", "2024"},  // a short date gets blanks after it
        {'T', 6, 0, "0905", "0905  ", "0905"},
        {'C', 5, 0, "", "     ", ""},
    };
    std::vector<FieldDefinition> fields;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        fields.push_back(
            {"F" + std::to_string(i), cases[i].type, cases[i].length, cases[i].places});
    CreateAndOpen(path_, fields);

    std::string record = " ";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(1, c.type) + " " + c.value);
        const std::string name = "f" + std::to_string(i);
        table_.SetField(name, c.value);
        std::string raw;
        table_.GetFieldRaw(name, raw);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(table_.GetField(name), c.trimmed);
        record += c.raw;
    }
    table_.Append();
    const std::uint16_t headerLength = table_.Header().HeaderLength();
    EXPECT_EQ(ReadBytes(path_).substr(headerLength), record);
}

// A foreign binary field (here I, a 4-byte integer) is not text: a shorter value covers
// only its first bytes, the rest keeps what it held.
TEST_F(RecordsTest, SetFieldDoesNotPadForeignTypes) {
    CreateTable(table_, path_, {{"A", 'C', 2}, {"I", 'C', 4}});
    PokeByte(path_, 2 * 32 + 11, 'I');
    table_.SetFileName(path_.string());
    ASSERT_TRUE(table_.Open());
    table_.SetField("I", std::string("\x01\x02\x03\x04", 4));
    table_.SetField("I", "\x09");
    std::string raw;
    table_.GetFieldRaw("I", raw);
    EXPECT_EQ(raw, std::string("\x09\x02\x03\x04", 4));
}

TEST_F(RecordsTest, FieldNamesMatchRegardlessOfCaseButUntrimmed) {
    CreateAndOpen(path_, SiteRegisterFields());
    table_.SetField("Objekt", "BRNO");
    table_.SetField("1m", "245.0000");
    EXPECT_EQ(table_.GetField("OBJEKT"), "BRNO");
    EXPECT_EQ(table_.GetField("objekt"), "BRNO");
    EXPECT_EQ(table_.GetField("1M"), "245.0000");

    std::string raw = "previous";
    table_.GetFieldRaw("objekt ", raw);
    EXPECT_EQ(raw, "");
    EXPECT_EQ(table_.GetField("NIC"), "");
    table_.SetField("NIC", "x");
    table_.SetField("objekt ", "JIHL");
    EXPECT_EQ(table_.GetField("Objekt"), "BRNO");
}

TEST_F(RecordsTest, AppendOnANewTable) {
    CreateAndOpen(path_, ExportFields());
    table_.OnChange = [&](TqdDBF&, bool&) {
        log_.push_back("OnChange lock " + std::to_string(ByteAt(path_, layout::kLockFlag)));
    };
    AppendRow({"20240307", "9.05", "12.345", "-1.5"});
    EXPECT_EQ(log_,
              (Log{"OnActualize new", "OnChange lock 1", "OnChanged", "OnLoaded", "OnAdded"}));
    EXPECT_EQ(table_.RecordCount(), 1);
    EXPECT_EQ(table_.CurrentRec(), 0);
    const std::string bytes = ReadBytes(path_);
    ASSERT_EQ(bytes.size(), 161u + 31);  // the new record replaced the 0x1A
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes[layout::kLockFlag], '\0');
    EXPECT_EQ(bytes.substr(161), " 20240307  9.05  12.345    -1.5");
}

TEST_F(RecordsTest, TheBufferKeepsFieldsAcrossAppend) {
    CreateAndOpen(path_, ExportFields());
    AppendRow({"20240307", "9.05", "1.5", "2.5"});
    table_.SetField("Cas", "9.15");
    table_.Append();
    EXPECT_EQ(RecordInFile(1), " 20240307  9.15     1.5     2.5");
}

TEST_F(RecordsTest, ReadOnlyOrClosedTablesRefuseWrites) {
    OpenExportWithRows(2);
    const std::string before = ReadBytes(path_);
    table_.SetReadOnly(true);
    table_.Append();
    EXPECT_EQ(table_.Post(0), kWriteRefused);
    EXPECT_EQ(table_.Delete(0), kWriteRefused);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(ReadBytes(path_), before);

    table_.SetReadOnly(false);
    table_.Close();
    log_.clear();
    EXPECT_EQ(table_.Post(0), kWriteRefused);
    EXPECT_EQ(table_.Delete(0), kWriteRefused);
    table_.Append();
    EXPECT_TRUE(log_.empty());
}

TEST_F(RecordsTest, LockFlagOfAnotherProgramRefusesWrites) {
    OpenExportWithRows(2);
    PokeByte(path_, layout::kLockFlag, 1);
    const std::string before = ReadBytes(path_);
    EXPECT_EQ(table_.Post(0), kTableLocked);
    EXPECT_EQ(table_.Delete(0), kTableLocked);
    table_.Append();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_EQ(table_.RecordCount(), 2);
}

TEST_F(RecordsTest, CancelledPostWritesNothing) {
    OpenExportWithRows(2);
    table_.OnChange = [&](TqdDBF&, bool& cancel) {
        log_.push_back("OnChange");
        cancel = true;
    };
    table_.SetField("Data1", "99");
    const std::string before = ReadBytes(path_);
    EXPECT_EQ(table_.Post(1), kPostCancelled);
    EXPECT_EQ(log_, Log{"OnChange"});
    EXPECT_EQ(ReadBytes(path_), before);  // lock flag back to 0 too
}

TEST_F(RecordsTest, PostWritesOverTheRecordAndStampsTheDate) {
    OpenExportWithRows(3);
    table_.Today = [] { return TableDate{26, 2, 28}; };
    table_.GoToRecord(1);
    table_.SetField("Data2", "4.25");
    log_.clear();
    EXPECT_EQ(table_.Post(1), kRecordWritten);
    EXPECT_EQ(log_, (Log{"OnChange", "OnChanged"}));
    EXPECT_EQ(RecordInFile(1), " 20240307  1.00     1.5    4.25");
    EXPECT_EQ(ReadBytes(path_).substr(1, 3), "\x1A\x02\x1C");
    EXPECT_EQ(ByteAt(path_, layout::kLockFlag), 0);
}

TEST_F(RecordsTest, PostOutsideTheCountedRecordsIsRefused) {
    OpenExportWithRows(2);
    const std::string before = ReadBytes(path_);
    for (const std::int32_t recNo : {-1, 2, 1000}) {
        SCOPED_TRACE(recNo);
        log_.clear();
        EXPECT_EQ(table_.Post(recNo), kWriteRefused);
        EXPECT_EQ(log_, (Log{"OnChange", "Error: Error writing table", "OnChanged"}));
        EXPECT_EQ(table_.Delete(recNo), kTableLocked);
        EXPECT_EQ(ReadBytes(path_), before);
    }
}

TEST_F(RecordsTest, WritesHoldTheLockFlagAndReleaseIt) {
    OpenExportWithRows(2);
    std::vector<int> flags;
    auto note = [&] { flags.push_back(ByteAt(path_, layout::kLockFlag)); };
    table_.OnChange = [&](TqdDBF&, bool&) { note(); };
    table_.OnChanged = [&](TqdDBF&) { note(); };
    table_.OnDelete = [&](TqdDBF&, bool&) { note(); };
    table_.OnDeleted = [&](TqdDBF&) { note(); };
    EXPECT_EQ(table_.Post(0), kRecordWritten);
    EXPECT_EQ(table_.Delete(1), kRecordWritten);
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(ByteAt(path_, layout::kLockFlag), 0);
}

// Append writes the header back whole; a lock flag that was set when the table was opened
// and has been released since must not come back with it.
TEST_F(RecordsTest, AppendAfterALockReleasedSinceOpenLeavesTheTableFree) {
    OpenExportWithRows(1);
    table_.Close();
    PokeByte(path_, layout::kLockFlag, 1);
    table_.SetFileName(path_.string());
    ASSERT_TRUE(table_.Open());
    PokeByte(path_, layout::kLockFlag, 0);  // the other program is done
    log_.clear();
    AppendRow({"20240308", "1.00", "2.5", "3.5"});
    EXPECT_EQ(table_.RecordCount(), 2);
    EXPECT_EQ(RecordInFile(1), " 20240308  1.00     2.5     3.5");
    EXPECT_EQ(ByteAt(path_, layout::kLockFlag), 0);
    EXPECT_EQ(table_.Post(1), kRecordWritten);
}

// Two table objects append to one file in turn: each counts on from the count the other
// left in the file, so no record lands over another.
TEST_F(RecordsTest, WritersTakingTurnsCountOnFromTheFile) {
    OpenExportWithRows(1);
    TqdDBF other;
    other.SetFileName(path_.string());
    ASSERT_TRUE(other.Open());
    for (int turn = 0; turn < 4; ++turn) {
        TqdDBF& writer = turn % 2 == 0 ? table_ : other;
        writer.SetField("DATUM", "2024030" + std::to_string(turn));
        writer.SetField("CAS", std::to_string(turn) + ".00");
        writer.Append();
        EXPECT_EQ(writer.RecordCount(), turn + 2);
        EXPECT_EQ(writer.CurrentRec(), turn + 1);
    }
    other.Close();
    for (int turn = 0; turn < 4; ++turn)
        EXPECT_EQ(RecordInFile(turn + 1).substr(0, 15),
                  " 2024030" + std::to_string(turn) + "  " + std::to_string(turn) + ".00");
    EXPECT_EQ(ByteAt(path_, layout::kRecordCount), 5);
    EXPECT_EQ(ByteAt(path_, layout::kLockFlag), 0);
}

// After Append the buffer holds the record as the file holds it, also when OnChanged
// changed the buffer after the write.
TEST_F(RecordsTest, AfterAppendTheBufferHoldsTheWrittenRecord) {
    for (const bool changing : {false, true}) {
        SCOPED_TRACE(changing);
        OpenExportWithRows(1);
        table_.OnChanged = nullptr;
        if (changing) table_.OnChanged = [](TqdDBF& t) { t.SetField("DATA1", "77"); };
        table_.SetField("DATA1", "2.5");
        table_.Append();
        EXPECT_EQ(table_.CurrentRec(), 1);
        EXPECT_EQ(table_.GetField("DATA1"), "2.5");
        EXPECT_EQ(log_, (Log{"OnActualize new", "OnChange", "OnLoaded", "OnAdded"}));
        table_.Close();
    }
}

TEST_F(RecordsTest, RefusedDeleteWritesNothing) {
    OpenExportWithRows(2);
    table_.OnDelete = [&](TqdDBF&, bool& confirm) {
        log_.push_back("OnDelete");
        confirm = false;
    };
    const std::string before = ReadBytes(path_);
    EXPECT_EQ(table_.Delete(0), kTableLocked);
    EXPECT_EQ(log_, Log{"OnDelete"});
    EXPECT_EQ(ReadBytes(path_), before);
}

TEST_F(RecordsTest, DeletedRecordStaysAndCanBeRevived) {
    OpenExportWithRows(3);
    table_.GoToRecord(1);
    log_.clear();
    EXPECT_EQ(table_.Delete(1), kRecordWritten);
    EXPECT_EQ(log_, (Log{"OnDelete", "OnDeleted"}));
    EXPECT_EQ(RecordInFile(1)[0], '*');
    EXPECT_EQ(table_.RecordCount(), 3);

    table_.GoToRecord(0);
    EXPECT_FALSE(table_.CurrentRecDeleted());
    table_.GoToRecord(1);
    EXPECT_TRUE(table_.CurrentRecDeleted());
    EXPECT_EQ(table_.GetField("Data1"), "1.5");  // still read as it was

    EXPECT_EQ(table_.Post(1), kRecordWritten);
    table_.GoToRecord(1);
    EXPECT_FALSE(table_.CurrentRecDeleted());
    EXPECT_EQ(RecordInFile(1)[0], ' ');
}

TEST_F(RecordsTest, UpdateCurrentWritesBackAndReloads) {
    OpenExportWithRows(3);
    table_.GoToRecord(2);
    table_.SetField("Cas", "23.59");
    log_.clear();
    table_.UpdateCurrent();
    EXPECT_EQ(log_, (Log{"OnActualize update", "OnChange", "OnChanged", "OnLoaded"}));
    EXPECT_EQ(RecordInFile(2), " 20240307 23.59     2.5       0");
}

TEST_F(RecordsTest, NavigationFiresOnNavigateAndStopsAtTheEnd) {
    OpenExportWithRows(5);
    table_.First();
    EXPECT_EQ(log_, (Log{"OnLoaded", "OnNavigate 0"}));
    table_.GoToRecord(4);
    log_.clear();
    table_.Next();  // onto the 0x1A after the last record
    EXPECT_EQ(log_, Log{"OnNavigate 5"});
    EXPECT_EQ(table_.CurrentRec(), 5);
    std::string raw;
    table_.GetFieldRaw("Cas", raw);
    EXPECT_EQ(raw, "  4.00");  // only byte 0 was overwritten
    EXPECT_FALSE(table_.CurrentRecDeleted());
    table_.Next();
    EXPECT_EQ(log_, (Log{"OnNavigate 5", "OnNavigate 6"}));
    EXPECT_EQ(table_.GetField("Cas"), "4.00");
}

TEST_F(RecordsTest, ReadingLoopOfTheProgram) {
    OpenExportWithRows(4);
    std::vector<std::string> seen;
    table_.First();
    for (int i = 0; i < table_.RecordCount(); ++i) {
        seen.push_back(table_.GetField("Data1"));
        table_.Next();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0.5", "1.5", "2.5", "3.5"}));
}

TEST_F(RecordsTest, AppendThatPostsNothingKeepsTheCount) {
    OpenExportWithRows(2);
    table_.OnChange = [](TqdDBF&, bool& cancel) { cancel = true; };
    const std::string before = ReadBytes(path_);
    table_.SetField("Data1", "5");
    table_.Append();
    EXPECT_EQ(table_.RecordCount(), 2);
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_EQ(log_, Log{"OnActualize new"});   // no OnAdded
    EXPECT_EQ(table_.GetField("Data1"), "5");  // the buffer is kept
}

// A handler throws in the middle of Append: the exception reaches the caller, and the
// table is as it was, count and lock flag included.
TEST_F(RecordsTest, AppendInterruptedByAnExceptionPutsTheCountBack) {
    OpenExportWithRows(2);
    const std::string before = Undated(ReadBytes(path_));
    table_.OnChange = [](TqdDBF&, bool&) { throw std::runtime_error("handler failed"); };
    table_.SetField("Data1", "5");
    EXPECT_THROW(table_.Append(), std::runtime_error);
    EXPECT_EQ(table_.RecordCount(), 2);
    EXPECT_EQ(Undated(ReadBytes(path_)), before);
}

// Another writer takes the table between Append's header write and its Post, which then
// answers "locked". Its lock flag and its count stay as it set them; the count goes back
// only while the file still holds the one this Append raised.
TEST_F(RecordsTest, AppendRacedByAnotherWriterLeavesItsLockAndCount) {
    class RacedTable : public TqdDBF {
      public:
        std::function<void()> race;
        std::uint8_t Post(std::int32_t RecNo) override {
            if (race) race();
            return TqdDBF::Post(RecNo);
        }
    };
    const struct {
        const char* label;
        std::uint8_t otherCount;  // what the other writer leaves in the count; 0: untouched
        std::uint8_t expectedCount;
    } cases[] = {{"other writer counted on", 7, 7}, {"count still ours", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenExportWithRows(2);
        table_.Close();
        RacedTable table;
        table.SetFileName(path_.string());
        ASSERT_TRUE(table.Open());
        table.race = [&] {
            PokeByte(path_, layout::kLockFlag, 1);
            if (c.otherCount != 0) PokeByte(path_, layout::kRecordCount, c.otherCount);
        };
        table.Append();
        EXPECT_EQ(ByteAt(path_, layout::kLockFlag), 1);
        EXPECT_EQ(ByteAt(path_, layout::kRecordCount), c.expectedCount);
        EXPECT_EQ(table.RecordCount(), c.expectedCount);
        table.race = nullptr;
        PokeByte(path_, layout::kLockFlag, 0);
    }
}

TEST_F(RecordsTest, AppendToATableShorterThanItsCountLeavesNoGap) {
    OpenExportWithRows(2);
    table_.Close();
    PokeByte(path_, layout::kRecordCount, 5);  // the file holds 2
    table_.SetFileName(path_.string());
    ASSERT_TRUE(table_.Open());
    const std::string before = ReadBytes(path_);
    log_.clear();
    table_.Append();
    EXPECT_EQ(Reports(), Log{"Error: Error writing table"});
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_EQ(table_.RecordCount(), 5);
}

// Scans read the file in blocks of about 1 MB: records on both sides of a block's end
// come whole and in order, and a count above the records held ends the scan at the last
// whole record.
TEST_F(RecordsTest, ScanLoadsEveryWholeRecordAcrossBlocks) {
    constexpr std::int32_t kRecords = 6000;  // of 201 bytes: 5216 fill the first block
    CreateAndOpen(path_, {{"K", 'C', 200}});
    ASSERT_TRUE(table_.AppendRecords(kRecords, [&](std::int32_t r) {
        table_.SetField("K", std::to_string(r));
        return true;
    }));
    for (const std::int32_t recNo : {5215, 5216, kRecords - 1}) {
        table_.GoToRecord(recNo);
        ASSERT_EQ(table_.Delete(recNo), kRecordWritten);
    }
    table_.Close();
    PokeByte(path_, layout::kRecordCount + 1, (kRecords + 1) >> 8);  // the end mark is no record
    PokeByte(path_, layout::kRecordCount, (kRecords + 1) & 0xFF);
    ASSERT_TRUE(table_.Open());

    std::vector<std::int32_t> deleted;
    std::int32_t next = 0;
    const std::int32_t loaded = table_.ScanRecords(0, [&](std::int32_t recNo) {
        EXPECT_EQ(recNo, next++);
        EXPECT_EQ(table_.GetField("K"), std::to_string(recNo));
        if (table_.CurrentRecDeleted()) deleted.push_back(recNo);
        return true;
    });
    EXPECT_EQ(loaded, kRecords);
    EXPECT_EQ(deleted, (std::vector<std::int32_t>{5215, 5216, kRecords - 1}));
    EXPECT_EQ(table_.DeletedRecordCount(), 3);
    EXPECT_EQ(table_.CurrentRec(), kRecords - 1);

    // Stopped by its caller, from a record further on.
    EXPECT_EQ(table_.ScanRecords(5210, [](std::int32_t recNo) { return recNo < 5220; }), 11);
    EXPECT_EQ(table_.GetField("K"), "5220");

    // A count of two thousand million, as a damaged header may claim: the same records.
    table_.Close();
    PokeByte(path_, layout::kRecordCount + 3, 0x7F);
    ASSERT_TRUE(table_.Open());
    EXPECT_EQ(table_.ScanRecords(0, [](std::int32_t) { return true; }), kRecords);
    EXPECT_EQ(table_.DeletedRecordCount(), 3);
}

}  // namespace
}  // namespace vkm::dbf::testing
