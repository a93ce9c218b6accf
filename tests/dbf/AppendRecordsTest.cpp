// Many records appended under one hold of the table: the same file as one Append per
// record, and all or nothing.
#include <functional>
#include <stdexcept>
#include <string>

#include "TableFixture.h"
#include "dbf/DbfLayout.h"
#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif

namespace vkm::dbf::testing {
namespace {

using Log = std::vector<std::string>;

class AppendRecordsTest : public TableTest {
  protected:
    // The export table with `rows` records, closed off and open again; the log empty.
    void OpenExport(const std::filesystem::path& path, int rows) {
        CreateAndOpen(path, ExportFields());
        for (int r = 0; r < rows; ++r) AppendRow(Row(r));
        table_.Close();
        table_.SetFileName(path.string());
        ASSERT_TRUE(table_.Open());
        log_.clear();
    }
    static std::vector<std::string> Row(int r) {
        return {"20240307", std::to_string(r % 24) + ".00", std::to_string(r) + ".5", "-1.5"};
    }
    // Fills record `r` of a run that started after `first` records.
    bool Fill(int first, std::int32_t r) {
        const auto row = Row(first + r);
        for (std::size_t i = 0; i < row.size(); ++i)
            table_.SetField(ExportFields()[i].name, row[i]);
        return true;
    }
};

TEST_F(AppendRecordsTest, WritesTheFileOneAppendPerRecordWrites) {
    OpenExport(Path("one-by-one.dbf"), 5);
    table_.Close();

    OpenExport(Path("at-once.dbf"), 2);
    ASSERT_TRUE(table_.AppendRecords(3, [&](std::int32_t r) { return Fill(2, r); }));
    EXPECT_TRUE(log_.empty());  // no record events
    EXPECT_EQ(table_.RecordCount(), 5);
    EXPECT_EQ(table_.CurrentRec(), 4);
    EXPECT_EQ(table_.GetField("DATA1"), "4.5");
    // Complete before Close: count, end mark, lock flag free.
    const std::string written = ReadBytes(Path("at-once.dbf"));
    EXPECT_EQ(layout::GetI32(reinterpret_cast<const std::uint8_t*>(&written[4])), 5);
    EXPECT_EQ(written.back(), static_cast<char>(layout::kEndOfFile));
    EXPECT_EQ(written[layout::kLockFlag], 0);
    table_.Close();
    EXPECT_EQ(ReadBytes(Path("at-once.dbf")), ReadBytes(Path("one-by-one.dbf")));
}

// Records given whole, as a table file holds them, land as filled records do; a piece
// that is no whole number of records adds nothing.
TEST_F(AppendRecordsTest, RecordsGivenWholeAreAppendedAsGiven) {
    OpenExport(Path("source.dbf"), 5);
    std::string records;
    table_.ScanRecords(2, [&](std::int32_t) {
        records += table_.RecordBytes();
        return true;
    });
    table_.Close();

    OpenExport(Path("whole.dbf"), 2);
    EXPECT_FALSE(table_.AppendRecordBytes(records.substr(1)));
    EXPECT_EQ(log_, Log{"Error: Cannot add new item"});
    EXPECT_EQ(table_.RecordCount(), 2);
    ASSERT_TRUE(table_.AppendRecordBytes(records));
    EXPECT_EQ(table_.RecordCount(), 5);
    table_.Close();
    EXPECT_EQ(ReadBytes(Path("whole.dbf")), ReadBytes(Path("source.dbf")));
}

// Whatever stops a run, the table keeps its count, its records and its end mark, and
// the lock flag is free again (or stays another writer's).
TEST_F(AppendRecordsTest, AddsAllOrNothing) {
    // Enough records that the first large writes are done before the last record is filled.
    constexpr std::int32_t kMany = 12000;
    const struct Case {
        const char* label;
        std::function<void(TqdDBF&)> prepare;
        std::int32_t count;
        std::int32_t stopAt;  // FillRecord answers false there; -1: never
        bool throws;          // FillRecord throws at stopAt instead
        Log reports;
    } cases[] = {
        {"locked by another program",
         [&](TqdDBF&) { PokeByte(Path("t.dbf"), layout::kLockFlag, 1); },
         3,
         -1,
         false,
         {}},
        {"read-only", [](TqdDBF& t) { t.SetReadOnly(true); }, 3, -1, false, {}},
        {"indexes to keep",
         [&](TqdDBF& t) {
             t.Close();  // the first field names the index file D.IDX
             std::string bytes = ReadBytes(Path("t.dbf"));
             bytes.replace(32 + layout::kIdxName, 11, "       DIDX");
             WriteBytes(Path("t.dbf"), bytes);
             t.SetFileName(Path("t.dbf").string());
             ASSERT_TRUE(t.Open());
             t.SetStoreByIndex(true);
         },
         3,
         -1,
         false,
         {}},
        {"filling stops at once", nullptr, 3, 0, false, {}},
        {"filling stops after large writes", nullptr, kMany, kMany - 1, false, {}},
        {"filling throws after large writes", nullptr, kMany, kMany - 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OpenExport(Path("t.dbf"), 2);
        if (c.prepare) c.prepare(table_);
        const std::string before = ReadBytes(Path("t.dbf"));
        log_.clear();
        bool added = false;
        const auto run = [&] {
            added = table_.AppendRecords(c.count, [&](std::int32_t r) {
                if (r == c.stopAt && c.throws) throw std::runtime_error("handler failed");
                return r != c.stopAt && Fill(2, r);
            });
        };
        if (c.throws)
            EXPECT_THROW(run(), std::runtime_error);
        else
            run();
        EXPECT_FALSE(added);
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(ReadBytes(Path("t.dbf")), before);
        EXPECT_EQ(table_.RecordCount(), 2);
        table_.SetReadOnly(false);
        table_.SetStoreByIndex(false);
        table_.Close();
        PokeByte(Path("t.dbf"), layout::kLockFlag, 0);
    }
}

#ifndef _WIN32
TEST_F(AppendRecordsTest, AFullDiskAddsNothing) {
    OpenExport(Path("t.dbf"), 2);
    const std::string before = ReadBytes(Path("t.dbf"));
    {
        test::FileSizeLimit disk(before.size() + 1000);
        EXPECT_FALSE(table_.AppendRecords(100, [&](std::int32_t r) { return Fill(2, r); }));
    }
    EXPECT_EQ(Reports(), Log{"Error: Cannot add new item"});
    EXPECT_EQ(ReadBytes(Path("t.dbf")), before);
    EXPECT_EQ(table_.RecordCount(), 2);
}
#endif

}  // namespace
}  // namespace vkm::dbf::testing
