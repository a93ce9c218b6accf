// The memo store beside the table: storing, extracting and deleting whole files.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TableFixture.h"
#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {
namespace {

using Log = std::vector<std::string>;
namespace fs = std::filesystem;

class MemoTest : public TableTest {
  protected:
    MemoTest() { table_.SetFileName(Path("table.dbf").string()); }
    fs::path Store() const { return Path("table.DBT"); }
    // A file of `bytes` whose modification time is `time`.
    fs::path Source(const std::string& name, const std::string& bytes,
                    fs::file_time_type time = kStoredTime) {
        WriteBytes(Path(name), bytes);
        fs::last_write_time(Path(name), time);
        return Path(name);
    }
    // Forty days ago in whole, even seconds: the store keeps two-second steps.
    static inline const fs::file_time_type kStoredTime = [] {
        using namespace std::chrono;
        auto time = floor<seconds>(system_clock::now()) - hours(24 * 40);
        time -= time.time_since_epoch() % seconds(2);
        return fs::file_time_type::clock::from_sys(time);
    }();
};

TEST_F(MemoTest, StoredFileIsAHeaderAndItsBytes) {
    const std::string text(100, 'r');
    EXPECT_TRUE(table_.StoreMemoFile(7, Source("report.txt", text).string()));
    const std::string store = ReadBytes(Store());
    ASSERT_EQ(store.size(), 124u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(store.data());
    EXPECT_EQ(layout::GetI32(bytes), 7);
    EXPECT_EQ(store.substr(4, 4), std::string("txt\x01", 4));
    EXPECT_EQ(layout::GetI32(bytes + 8), 100);
    EXPECT_EQ(store.substr(12, 4), std::string(4, '\0'));
    EXPECT_EQ(store.substr(24), text);
}

TEST_F(MemoTest, ExtractGivesTheStoredExtensionBytesAndTime) {
    ASSERT_TRUE(table_.StoreMemoFile(7, Source("report.txt", "hello").string()));
    std::string name = Path("out.dat").string();
    EXPECT_TRUE(table_.ExtractMemoFile(7, name));
    EXPECT_EQ(name, Path("out.txt").string());
    EXPECT_EQ(ReadBytes(Path("out.txt")), "hello");
    EXPECT_FALSE(fs::exists(Path("out.dat")));
    EXPECT_EQ(fs::last_write_time(Path("out.txt")), kStoredTime);

    // A file stored without an extension comes back without one.
    ASSERT_TRUE(table_.StoreMemoFile(8, Source("README", "plain").string()));
    name = Path("copy.dat").string();
    EXPECT_TRUE(table_.ExtractMemoFile(8, name));
    EXPECT_EQ(name, Path("copy").string());
    EXPECT_EQ(ReadBytes(Path("copy")), "plain");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MemoTest, DeletedEntryIsGoneButKeepsItsBytes) {
    ASSERT_TRUE(table_.StoreMemoFile(7, Source("a.txt", "first").string()));
    ASSERT_TRUE(table_.StoreMemoFile(7, Source("b.csv", "second").string()));
    std::string name = Path("out").string();
    ASSERT_TRUE(table_.ExtractMemoFile(7, name));
    EXPECT_EQ(ReadBytes(Path("out.txt")), "first");  // the first of two with one Id

    EXPECT_TRUE(table_.DeleteMemoFile(7));
    const auto length = fs::file_size(Store());
    name = Path("out").string();
    ASSERT_TRUE(table_.ExtractMemoFile(7, name));
    EXPECT_EQ(ReadBytes(Path("out.csv")), "second");

    EXPECT_TRUE(table_.DeleteMemoFile(7));
    name = Path("out").string();
    EXPECT_FALSE(table_.ExtractMemoFile(7, name));
    EXPECT_FALSE(table_.DeleteMemoFile(7));
    EXPECT_EQ(fs::file_size(Store()), length);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MemoTest, ListGivesEveryEntryHeader) {
    ASSERT_TRUE(table_.StoreMemoFile(7, Source("a.txt", "first").string()));
    ASSERT_TRUE(table_.StoreMemoFile(-3, Source("README", "plain text").string()));
    ASSERT_TRUE(table_.DeleteMemoFile(7));
    ASSERT_TRUE(table_.StoreMemoFile(7, Source("b.jpeg", "second").string()));
    std::vector<TMemoEntry> entries;
    ASSERT_TRUE(table_.ListMemoFiles(entries));
    ASSERT_EQ(entries.size(), 3u);
    const double days = entries[0].modified;
    const struct {
        std::int32_t id;
        std::string extension;
        std::int32_t size;
        bool present;
    } expected[] = {{7, "txt", 5, false}, {-3, "", 10, true}, {7, "jpe", 6, true}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].id, expected[i].id);
        EXPECT_EQ(entries[i].extension, expected[i].extension);
        EXPECT_EQ(entries[i].size, expected[i].size);
        EXPECT_EQ(entries[i].present, expected[i].present);
        EXPECT_EQ(entries[i].modified, days);
    }
    // The stored time: the local day counted from 30 December 1899, and the time of day.
    const std::tm local = LocalTime(kStoredTime);
    const auto day = std::chrono::sys_days{std::chrono::year{local.tm_year + 1900} /
                                           (local.tm_mon + 1) / local.tm_mday};
    const auto dayZero = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    EXPECT_DOUBLE_EQ(days, static_cast<double>((day - dayZero).count()) + secondOfDay / 86400.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MemoTest, ListOfADamagedStoreGivesTheEntriesBeforeTheDamage) {
    ASSERT_TRUE(table_.StoreMemoFile(1, Source("a.txt", "one").string()));
    std::string entry(24, '\0');
    layout::PutI32(reinterpret_cast<std::uint8_t*>(entry.data()) + 8, 1000);  // past the end
    WriteBytes(Store(), ReadBytes(Store()) + entry + "abc");
    std::vector<TMemoEntry> entries;
    EXPECT_FALSE(table_.ListMemoFiles(entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_EQ(Reports(), Log{"Error: Error of memo opening"});

    // A header cut short ends the store, as it ends a search for an Id.
    WriteBytes(Store(), ReadBytes(Store()).substr(0, 27 + 23));
    log_.clear();
    EXPECT_TRUE(table_.ListMemoFiles(entries));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(Reports().empty());

    fs::remove(Store());
    EXPECT_FALSE(table_.ListMemoFiles(entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(Reports(), Log{"Error: Error of memo opening"});
}

// A table object reads on from where its last store left the store: entries another
// writer added since are found, and a store cut back or damaged meanwhile is read anew.
TEST_F(MemoTest, StoresAfterOtherWritersChangesFindTheRealEnd) {
    TqdDBF other;
    other.SetFileName(table_.FileName());
    ASSERT_TRUE(table_.StoreMemoFile(1, Source("a.txt", "one").string()));
    const std::string afterOne = ReadBytes(Store());
    ASSERT_TRUE(other.StoreMemoFile(2, Source("b.txt", "two two").string()));
    ASSERT_TRUE(table_.StoreMemoFile(3, Source("c.txt", "three").string()));
    // Cut back to the first entry, then a longer entry where the third stood.
    WriteBytes(Store(), afterOne);
    ASSERT_TRUE(other.StoreMemoFile(4, Source("d.txt", std::string(200, '4')).string()));
    ASSERT_TRUE(table_.StoreMemoFile(5, Source("e.txt", "five").string()));
    // Bytes after the last entry that are no whole entry: nothing more may follow them.
    const std::string whole = ReadBytes(Store());
    WriteBytes(Store(), whole + "junk");
    EXPECT_FALSE(table_.StoreMemoFile(6, Source("f.txt", "six").string()));
    EXPECT_EQ(ReadBytes(Store()), whole + "junk");
    EXPECT_EQ(Reports(), Log{"Error: Error of memo opening"});

    WriteBytes(Store(), whole);
    std::vector<TMemoEntry> entries;
    ASSERT_TRUE(table_.ListMemoFiles(entries));
    std::vector<std::int32_t> ids;
    for (const auto& entry : entries) ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 4, 5}));
    for (const auto& [id, bytes] :
         {std::pair{1, std::string("one")}, {4, std::string(200, '4')}, {5, std::string("five")}}) {
        std::string name = Path("out").string();
        ASSERT_TRUE(table_.ExtractMemoFile(id, name));
        EXPECT_EQ(ReadBytes(Path("out.txt")), bytes);
    }
}

TEST_F(MemoTest, MissingFilesAndDamagedStores) {
    EXPECT_FALSE(table_.StoreMemoFile(1, Path("missing.txt").string()));
    EXPECT_TRUE(Reports().empty());
    std::string name = Path("out").string();
    EXPECT_FALSE(table_.ExtractMemoFile(1, name));
    EXPECT_FALSE(table_.DeleteMemoFile(1));
    EXPECT_EQ(Reports(), (Log{"Error: Error of memo opening", "Error: Error of memo opening"}));

    // Sizes from the store are outside input: negative, or past its end.
    for (const std::int32_t size : {-24, 1000}) {
        SCOPED_TRACE(size);
        std::string entry(24, '\0');
        auto* bytes = reinterpret_cast<std::uint8_t*>(entry.data());
        layout::PutI32(bytes, 1);
        layout::PutI32(bytes + 8, size);
        WriteBytes(Store(), entry + "abc");
        log_.clear();
        name = Path("out").string();
        EXPECT_FALSE(table_.ExtractMemoFile(2, name));
        EXPECT_FALSE(table_.DeleteMemoFile(2));
        EXPECT_EQ(Reports(), (Log{"Error: Error of memo opening", "Error: Error of memo opening"}));
        EXPECT_EQ(ReadBytes(Store()), entry + "abc");
    }
}

TEST_F(MemoTest, FileOf2GiBIsRefused) {
    const auto big = Path("big.bin");
    WriteBytes(big, "");
    fs::resize_file(big, std::uintmax_t{1} << 31);  // sparse: no disk space taken
    EXPECT_FALSE(table_.StoreMemoFile(1, big.string()));
    EXPECT_EQ(Reports(), Log{"Error: Error of memo opening"});
    EXPECT_FALSE(fs::exists(Store()) && fs::file_size(Store()) > 0);
}

// A stored time no file time can hold (here the year 1779) still gives the file back.
TEST_F(MemoTest, TimeOutsideTheFileClockStillExtracts) {
    std::string entry(24, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(entry.data());
    layout::PutI32(bytes, 3);
    entry.replace(4, 3, "txt");
    bytes[7] = 1;
    layout::PutI32(bytes + 8, 3);
    const double days = -44000.0;
    std::memcpy(bytes + 16, &days, sizeof days);  // little-endian machines only, as here
    WriteBytes(Store(), entry + "old");
    std::string name = Path("out").string();
    EXPECT_TRUE(table_.ExtractMemoFile(3, name));
    EXPECT_EQ(ReadBytes(Path("out.txt")), "old");
    EXPECT_TRUE(Reports().empty());
}

// A stored extension that would name a path is not used to write anywhere.
TEST_F(MemoTest, ExtensionThatNamesAPathIsRefused) {
    std::string entry(24, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(entry.data());
    layout::PutI32(bytes, 3);
    entry.replace(4, 3, "/..");
    bytes[7] = 1;
    WriteBytes(Store(), entry);
    std::string name = Path("out").string();
    EXPECT_FALSE(table_.ExtractMemoFile(3, name));
    EXPECT_EQ(Reports(), Log{"Error: Error of memo opening"});
}

}  // namespace
}  // namespace vkm::dbf::testing
