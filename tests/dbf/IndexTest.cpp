// Index files: building, order, refiling on Post, removal on Delete, search by key.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "dbf/Cp1250.h"
#include "dbf/DbfLayout.h"
#include "dbf/KeyOrder.h"
#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif

namespace vkm::dbf::testing {
namespace {

using Log = std::vector<std::string>;

// One entry as the file holds it: record number and full-width key.
struct Entry {
    std::int32_t recNo;
    std::string key;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << "{" << entry.recNo << ", \"" << entry.key << "\"}";
}

std::vector<Entry> EntriesOf(const std::filesystem::path& path, std::size_t keyLength) {
    const std::string bytes = ReadBytes(path);
    std::vector<Entry> entries;
    for (std::size_t at = 0; at + 4 + keyLength <= bytes.size(); at += 4 + keyLength)
        entries.push_back({layout::GetI32(reinterpret_cast<const std::uint8_t*>(&bytes[at])),
                           bytes.substr(at + 4, keyLength)});
    return entries;
}

std::string EntryBytes(const std::vector<Entry>& entries) {
    std::string bytes;
    for (const auto& entry : entries) {
        std::uint8_t recNo[4];
        layout::PutI32(recNo, entry.recNo);
        bytes.append(reinterpret_cast<const char*>(recNo), 4);
        bytes += entry.key;
    }
    return bytes;
}

struct IndexedField {
    std::string name;
    std::uint8_t length;
    std::string idxName;
    TFieldReq req = TFieldReq::dbfDuplicates;
    TSortByIndex sort = TSortByIndex::dbfAscending;
};

class IndexTest : public TableTest {
  protected:
    // Creates and opens a table of C fields with the given index names.
    void CreateIndexed(const std::vector<IndexedField>& fields) {
        unsigned length = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& f = fields[i];
            ASSERT_TRUE(table_.DefineField(static_cast<std::uint8_t>(i + 1), f.name, 'C', f.length,
                                           0, f.idxName, f.req, f.sort));
            length += f.length;
        }
        table_.CreateTable(table().string(), static_cast<std::uint16_t>(length),
                           static_cast<std::uint16_t>(fields.size()));
        table_.SetFileName(table().string());
        ASSERT_TRUE(table_.Open());
        log_.clear();
    }
    std::filesystem::path table() const { return Path("table.dbf"); }
    // The names of the files of the folder that end as temporaries do.
    Log Temporaries() const {
        Log names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().string().ends_with(".$$$"))
                names.push_back(entry.path().filename().string());
        return names;
    }
    // Appends rows of one field each, without index upkeep.
    void AppendKeys(const std::string& field, const std::vector<std::string>& keys) {
        for (const auto& key : keys) {
            table_.SetField(field, key);
            table_.Append();
        }
    }
};

TEST_F(IndexTest, MakeIndexWritesEntriesInTheFieldsOrder) {
    const struct {
        TSortByIndex sort;
        std::vector<Entry> expected;
    } cases[] = {
        {TSortByIndex::dbfAscending, {{1, "a"}, {0, "B"}, {2, "C"}}},
        {TSortByIndex::dbfDescending, {{2, "C"}, {0, "B"}, {1, "a"}}},
        {TSortByIndex::dbfAlternative, {{1, "a"}, {0, "B"}, {2, "C"}}},  // no OnAltSort
        {static_cast<TSortByIndex>(7), {{1, "a"}, {0, "B"}, {2, "C"}}},  // unknown: ascending
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sort));
        CreateIndexed({{"K", 1, "k", TFieldReq::dbfDuplicates, c.sort}});
        AppendKeys("K", {"B", "a", "C"});
        table_.MakeIndex(Path("K.IDX").string(), "K");
        EXPECT_EQ(EntriesOf(Path("K.IDX"), 1), c.expected);
        EXPECT_EQ(table_.CurrentRec(), 2);
        EXPECT_TRUE(Reports().empty());
        table_.Close();
    }
}

TEST_F(IndexTest, EntryIsTheRecordNumberThenTheFullWidthKey) {
    CreateIndexed({{"NAME", 10, "names"}});
    AppendKeys("NAME", {"eve", "Bob", "al", "Dan", "carl"});
    table_.MakeIndex(Path("NAMES.IDX").string(), "NAME");
    const std::string bytes = ReadBytes(Path("NAMES.IDX"));
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(bytes.substr(0, 14), std::string("\x02\0\0\0al        ", 14));
    EXPECT_EQ(EntriesOf(Path("NAMES.IDX"), 10), (std::vector<Entry>{{2, "al        "},
                                                                    {1, "Bob       "},
                                                                    {4, "carl      "},
                                                                    {3, "Dan       "},
                                                                    {0, "eve       "}}));
}

std::string Cp1250(const std::string& utf8) {
    return text::Utf8ToCp1250(utf8);
}

// Keys in Czech alphabet order, letter case aside, the same in every locale; equal keys
// follow the decimal text of their record numbers. A unique index refuses a key that
// differs only in letter case, and takes one that differs in an accent.
TEST_F(IndexTest, IndexesKeepCzechAlphabetOrder) {
    const std::vector<std::string> keys = {"žal",  "Čas",  "cesta", "CHRUDIM", "hora", "Žďár",
                                           "Zlín", "ídel", "Idea",  "čaj",     "X",    "x"};
    for (const TFieldReq req : {TFieldReq::dbfDuplicates, TFieldReq::dbfUnique}) {
        SCOPED_TRACE(static_cast<int>(req));
        CreateIndexed({{"K", 7, "k", req}});
        for (const auto& key : keys) AppendKeys("K", {Cp1250(key)});
        table_.MakeIndex(Path("K.IDX").string(), "K");
        std::vector<std::string> order;
        for (const auto& entry : EntriesOf(Path("K.IDX"), 7))
            order.push_back(text::Cp1250ToUtf8(entry.key) + "@" + std::to_string(entry.recNo));
        const std::vector<std::string> unique = {
            "cesta  @2", "čaj    @9",  "Čas    @1", "hora   @4", "CHRUDIM@3", "Idea   @8",
            "ídel   @7", "X      @10", "Zlín   @6", "žal    @0", "Žďár   @5"};
        std::vector<std::string> all = unique;
        all.insert(all.begin() + 8, "x      @11");
        EXPECT_EQ(order, req == TFieldReq::dbfUnique ? unique : all);
        EXPECT_EQ(Reports(),
                  req == TFieldReq::dbfUnique ? Log{"Error: Duplicate in Unique"} : Log{});
        table_.Close();
    }
}

TEST(KeyOrderTest, CzechDictionaryOrder) {
    // Each text comes before the next: CH after H, Č Ř Š Ž letters of their own, other
    // accents only where the texts are otherwise equal, blanks and symbols before digits
    // before letters, a shorter text before its continuations.
    const std::vector<std::string> ascending = {
        "",     " ",   "-",   "0",      "9",     "a",     "Á",  "AB", "áb",  "AB C", "ABC",
        "Ac",   "CZ",  "Čaj", "čas",    "Ďas",   "H",     "HZ", "Ch", "CHA", "I",    "Nora",
        "Ňora", "Rys", "Řas", "Sázava", "Sazka", "Šárka", "U",  "Ú",  "Ů",   "Zlín", "Žďár"};
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        const std::string a = Cp1250(ascending[i]);
        const std::string b = Cp1250(ascending[i + 1]);
        EXPECT_LT(keyorder::Compare(a, b), 0) << ascending[i] << " " << ascending[i + 1];
        EXPECT_GT(keyorder::Compare(b, a), 0) << ascending[i] << " " << ascending[i + 1];
        EXPECT_FALSE(keyorder::Equal(a, b)) << ascending[i] << " " << ascending[i + 1];
    }
    const std::pair<std::string, std::string> equal[] = {
        {"Brno", "BRNO"}, {"žďár", "ŽĎÁR"}, {"cha", "CHA"}, {"cH", "Ch"}, {"řeka", "Řeka"}};
    for (const auto& [a, b] : equal) {
        EXPECT_TRUE(keyorder::Equal(Cp1250(a), Cp1250(b))) << a << " " << b;
        EXPECT_EQ(keyorder::SortKey(Cp1250(a)), keyorder::SortKey(Cp1250(b))) << a << " " << b;
    }
}

// Every byte has a place of its own: two bytes compare equal only as the small and the
// capital of one letter.
TEST(KeyOrderTest, BytesAreEqualOnlyAsTheCasesOfOneLetter) {
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b) {
            const std::string x(1, static_cast<char>(a));
            const std::string y(1, static_cast<char>(b));
            const bool sameLetter = keyorder::FoldCase(static_cast<unsigned char>(a)) ==
                                    keyorder::FoldCase(static_cast<unsigned char>(b));
            ASSERT_EQ(keyorder::Equal(x, y), sameLetter) << a << " " << b;
        }
    // Small letters and their capitals; bytes that are not letters or have no capital
    // (÷ × ß µ ˙ _ @ 1) stay.
    const std::pair<unsigned char, unsigned char> pairs[] = {
        {'a', 'A'},   {'z', 'Z'},   {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E},
        {0x9F, 0x8F}, {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF},
        {0xE0, 0xC0}, {0xE8, 0xC8}, {0xEC, 0xCC}, {0xF8, 0xD8}, {0xF9, 0xD9}, {0xFE, 0xDE}};
    for (const auto& [small, capital] : pairs) EXPECT_EQ(keyorder::FoldCase(small), capital);
    for (const int c : {0xF7, 0xD7, 0xDF, 0xB5, 0xFF, int{'_'}, int{'@'}, int{'1'}})
        EXPECT_EQ(keyorder::FoldCase(static_cast<unsigned char>(c)), c) << c;
}

TEST(KeyOrderTest, PrefixGoesLetterByLetter) {
    const struct {
        const char* text;
        const char* prefix;
        bool starts;
    } cases[] = {{"Brno", "bR", true},     {"Brno", "", true},           {"Brno", "Brno", true},
                 {"Brno", "Brnoo", false}, {"Cesta", "c", true},         {"Chrudim", "C", false},
                 {"Chrudim", "ch", true},  {"Šárka", "sa", false},       {"Šárka", "ŠÁ", true},
                 {"Čas", "C", false},      {"Žďár nad S.", "žďár", true}};
    for (const auto& c : cases)
        EXPECT_EQ(keyorder::StartsWith(Cp1250(c.text), Cp1250(c.prefix)), c.starts)
            << c.text << " " << c.prefix;
}

TEST_F(IndexTest, FirstPostCreatesTheIndexAndLaterOnesRefileTheRecord) {
    CreateIndexed({{"K", 4, "k"}});
    table_.SetStoreByIndex(true);
    AppendKeys("K", {"mm"});
    EXPECT_EQ(EntriesOf(Path("K.IDX"), 4), (std::vector<Entry>{{0, "mm  "}}));
    AppendKeys("K", {"zz", "aa"});
    table_.GoToRecord(1);
    table_.SetField("K", "bb");
    EXPECT_EQ(table_.Post(1), kRecordWritten);
    EXPECT_EQ(EntriesOf(Path("K.IDX"), 4),
              (std::vector<Entry>{{2, "aa  "}, {1, "bb  "}, {0, "mm  "}}));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Temporaries(), Log{});
}

// A unique index that refuses the record changes nothing: not the record, not any index,
// also not the index of an earlier field.
TEST_F(IndexTest, RefusedDuplicateWritesNothing) {
    CreateIndexed({{"A", 4, "a"}, {"U", 4, "u", TFieldReq::dbfUnique}});
    table_.SetStoreByIndex(true);
    for (const auto& [a, u] : {std::pair{"one", "x"}, {"two", "y"}}) {
        table_.SetField("A", a);
        table_.SetField("U", u);
        table_.Append();
    }
    const std::string tableBefore = ReadBytes(table());
    const std::string aBefore = ReadBytes(Path("A.IDX"));
    const std::string uBefore = ReadBytes(Path("U.IDX"));
    table_.GoToRecord(1);
    log_.clear();
    table_.SetField("A", "new");
    table_.SetField("U", "X");  // equal to record 0's key, case aside
    EXPECT_EQ(table_.Post(1), kWriteRefused);
    EXPECT_EQ(log_, (Log{"OnChange", "Warning: Duplicate in Unique"}));
    EXPECT_EQ(ReadBytes(table()), tableBefore);
    EXPECT_EQ(ReadBytes(Path("A.IDX")), aBefore);
    EXPECT_EQ(ReadBytes(Path("U.IDX")), uBefore);
    EXPECT_EQ(ByteAt(table(), layout::kLockFlag), 0);
}

// Records of one key follow one another as their numbers' decimal texts do: 10 before 2.
TEST_F(IndexTest, EqualKeysFollowTheDecimalTextOfTheirRecordNumbers) {
    CreateIndexed({{"K", 1, "k"}});
    AppendKeys("K", std::vector<std::string>(12, "a"));
    AppendKeys("K", {"b"});
    table_.MakeIndex(Path("K.IDX").string(), "K");
    std::vector<std::int32_t> order;
    for (const auto& entry : EntriesOf(Path("K.IDX"), 1)) order.push_back(entry.recNo);
    EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
}

TEST_F(IndexTest, MakeIndexLeavesOutARefusedDuplicate) {
    CreateIndexed({{"U", 3, "u", TFieldReq::dbfUnique}});
    AppendKeys("U", {"abc", "xyz", "ABC"});
    table_.MakeIndex(Path("U.IDX").string(), "U");
    EXPECT_EQ(Reports(), Log{"Error: Duplicate in Unique"});
    EXPECT_EQ(EntriesOf(Path("U.IDX"), 3), (std::vector<Entry>{{0, "abc"}, {1, "xyz"}}));
}

// Deleted records are indexed too, but where a unique key is shared the live record keeps
// it, whichever comes first; two live records with one key are still a duplicate.
TEST_F(IndexTest, UniqueIndexBuiltFromRecordsKeepsTheLiveRecord) {
    CreateIndexed({{"U", 3, "u", TFieldReq::dbfUnique}});
    AppendKeys("U", {"abc", "ABC", "xyz", "Xyz", "qq", "QQ"});
    for (const std::int32_t recNo : {0, 3}) {
        table_.GoToRecord(recNo);  // Delete writes the record buffer
        ASSERT_EQ(table_.Delete(recNo), kRecordWritten);
    }
    log_.clear();
    table_.MakeIndex(Path("U.IDX").string(), "U");
    EXPECT_EQ(Reports(), Log{"Error: Duplicate in Unique"});  // qq and QQ, both live
    EXPECT_EQ(EntriesOf(Path("U.IDX"), 3),
              (std::vector<Entry>{{1, "ABC"}, {4, "qq "}, {2, "xyz"}}));
}

// A unique index lists a deleted record under a key no live record had: a live record of
// that key written later takes its place, and check finds an index that kept the deleted
// one instead. Undeleting it then would make two live records of one key.
TEST_F(IndexTest, ALiveRecordTakesAUniqueKeyFromADeletedOne) {
    CreateIndexed({{"U", 3, "u", TFieldReq::dbfUnique}});
    AppendKeys("U", {"abc", "xyz"});
    table_.GoToRecord(0);
    ASSERT_EQ(table_.Delete(0), kRecordWritten);
    ASSERT_TRUE(table_.Reindex());
    const std::string deletedListed = ReadBytes(Path("U.IDX"));
    ASSERT_EQ(EntriesOf(Path("U.IDX"), 3), (std::vector<Entry>{{0, "abc"}, {1, "xyz"}}));
    table_.SetStoreByIndex(true);
    log_.clear();
    AppendKeys("U", {"ABC"});
    EXPECT_EQ(Reports(), Log{});
    EXPECT_EQ(EntriesOf(Path("U.IDX"), 3), (std::vector<Entry>{{2, "ABC"}, {1, "xyz"}}));
    EXPECT_EQ(table_.CheckIndex(1), Log{});

    WriteBytes(Path("U.IDX"), deletedListed);
    EXPECT_EQ(table_.CheckIndex(1), Log{"does not list record 3"});
    WriteBytes(Path("U.IDX"), EntryBytes({{0, "abc"}, {2, "ABC"}, {1, "xyz"}}));
    EXPECT_EQ(table_.CheckIndex(1), Log{"lists equal keys though its field is unique"});

    ASSERT_TRUE(table_.Reindex());
    table_.GoToRecord(0);
    log_.clear();
    EXPECT_EQ(table_.Post(0), kWriteRefused);  // undelete
    EXPECT_EQ(Reports(), Log{"Warning: Duplicate in Unique"});
}

// The end mark after the last record is no record, though a count too high claims it.
TEST_F(IndexTest, MakeIndexReadsOnlyWholeRecords) {
    CreateIndexed({{"K", 2, "k"}});
    AppendKeys("K", {"a", "b"});
    table_.Close();
    PokeByte(table(), layout::kRecordCount, 3);
    ASSERT_TRUE(table_.Open());
    table_.MakeIndex(Path("K.IDX").string(), "K");
    EXPECT_EQ(EntriesOf(Path("K.IDX"), 2), (std::vector<Entry>{{0, "a "}, {1, "b "}}));
}

TEST_F(IndexTest, MakeIndexReportsProgressOnlyWhenItChanges) {
    CreateIndexed({{"K", 3, "k"}});
    std::vector<std::pair<std::string, int>> progress;
    table_.OnProgress = [&](TqdDBF&, const std::string& op, int p) {
        progress.emplace_back(op, p);
    };
    AppendKeys("K", {"a", "b", "c"});
    table_.MakeIndex(Path("K.IDX").string(), "K");
    EXPECT_EQ(progress, (std::vector<std::pair<std::string, int>>{{"Make index sort", 33},
                                                                  {"Make index sort", 67},
                                                                  {"Make index sort", 100},
                                                                  {"Write indes sort", 100}}));
    // 200 records: two per percent, so a percentage fires once, when it is first reached;
    // halves round to the even number (record 3 of 200 gives 2, record 5 stays at 2).
    AppendKeys("K", std::vector<std::string>(197, "d"));
    std::vector<std::pair<int, std::int32_t>> fired;  // percentage, current record
    table_.OnProgress = [&](TqdDBF& sender, const std::string& op, int p) {
        if (op == "Make index sort") fired.emplace_back(p, sender.CurrentRec());
    };
    table_.MakeIndex(Path("K.IDX").string(), "K");
    ASSERT_EQ(fired.size(), 101u);
    EXPECT_EQ(std::vector(fired.begin(), fired.begin() + 6),
              (std::vector<std::pair<int, std::int32_t>>{
                  {0, 0}, {1, 1}, {2, 2}, {3, 5}, {4, 6}, {5, 9}}));
    EXPECT_EQ(fired.back(), (std::pair<int, std::int32_t>{100, 198}));  // 99.5 rounds to 100
}

TEST_F(IndexTest, MakeIndexOfAnUnknownFieldWritesNothing) {
    CreateIndexed({{"K", 1, "k"}});
    AppendKeys("K", {"a"});
    WriteBytes(Path("K.IDX"), "old");
    table_.MakeIndex(Path("K.IDX").string(), "k");  // names match exactly, case included
    EXPECT_EQ(Reports(), Log{"Error: Cannot create IDX"});
    EXPECT_EQ(ReadBytes(Path("K.IDX")), "old");
}

TEST_F(IndexTest, OnAltSortDecidesTheOrderAndMustKeepTheItemForm) {
    CreateIndexed({{"K", 2, "k", TFieldReq::dbfDuplicates, TSortByIndex::dbfAlternative}});
    AppendKeys("K", {"b", "a", "c"});
    TStringList seen;
    table_.OnAltSort = [&](TqdDBF&, TStringList& items) {
        seen = items;
        std::swap(items.front(), items.back());
    };
    table_.MakeIndex(Path("K.IDX").string(), "K");
    EXPECT_EQ(seen, (TStringList{" a \x01"
                                 "1",
                                 " b \x01"
                                 "0",
                                 " c \x01"
                                 "2"}));
    EXPECT_EQ(EntriesOf(Path("K.IDX"), 2), (std::vector<Entry>{{2, "c "}, {0, "b "}, {1, "a "}}));

    table_.OnAltSort = [](TqdDBF&, TStringList& items) { items[0] = "broken"; };
    table_.MakeIndex(Path("K.IDX").string(), "K");
    EXPECT_EQ(Reports(), Log{"Error: Cannot create IDX"});
    EXPECT_EQ(EntriesOf(Path("K.IDX"), 2).front(), (Entry{2, "c "}));
}

TEST_F(IndexTest, DeleteRemovesTheRecordFromEveryIndex) {
    CreateIndexed({{"A", 2, "a"}, {"B", 2, "b.ix"}});
    table_.SetStoreByIndex(true);
    AppendKeys("A", {"x", "y", "z"});
    table_.GoToRecord(1);
    EXPECT_EQ(table_.Delete(1), kRecordWritten);
    EXPECT_EQ(EntriesOf(Path("A.IDX"), 2), (std::vector<Entry>{{0, "x "}, {2, "z "}}));
    EXPECT_EQ(EntriesOf(Path("B.IX"), 2).size(), 2u);
    EXPECT_EQ(Temporaries(), Log{});
    EXPECT_TRUE(Reports().empty());

    // Without index files, Delete reports each one it cannot open.
    std::filesystem::remove(Path("A.IDX"));
    std::filesystem::remove(Path("B.IX"));
    table_.GoToRecord(0);
    EXPECT_EQ(table_.Delete(0), kRecordWritten);
    EXPECT_EQ(Reports(),
              (Log{"Error: Cannot open IDX \"A.IDX\"", "Error: Cannot open IDX \"B.IX\""}));
}

// A batch of deletes loads each record before marking it, so its fields stay; the marked
// records leave every index. It stops at a record OnDelete keeps.
TEST_F(IndexTest, DeleteRecordsMarksEachRecordAndTakesThemOutOfTheIndexes) {
    CreateIndexed({{"A", 2, "a"}, {"B", 2, "b.ix"}});
    table_.SetStoreByIndex(true);
    for (const auto& [a, b] : {std::pair{"v", "1"}, {"w", "2"}, {"x", "3"}, {"y", "4"}}) {
        table_.SetField("A", a);
        table_.SetField("B", b);
        table_.Append();
    }
    EXPECT_EQ(table_.DeleteRecords({2, 0}), 2u);
    EXPECT_EQ(EntriesOf(Path("A.IDX"), 2), (std::vector<Entry>{{1, "w "}, {3, "y "}}));
    EXPECT_EQ(EntriesOf(Path("B.IX"), 2), (std::vector<Entry>{{1, "2 "}, {3, "4 "}}));
    for (const std::int32_t recNo : {0, 2}) {
        table_.GoToRecord(recNo);
        EXPECT_TRUE(table_.CurrentRecDeleted());
        EXPECT_EQ(table_.GetField("B"), std::to_string(recNo + 1));
    }

    table_.OnDelete = [this](TqdDBF&, bool& confirm) { confirm = table_.CurrentRec() != 3; };
    EXPECT_EQ(table_.DeleteRecords({1, 3}), 1u);
    EXPECT_EQ(EntriesOf(Path("A.IDX"), 2), (std::vector<Entry>{{3, "y "}}));
    table_.GoToRecord(3);
    EXPECT_FALSE(table_.CurrentRecDeleted());
    EXPECT_FALSE(table_.IsLocked());
    EXPECT_EQ(Temporaries(), Log{});
    EXPECT_TRUE(Reports().empty());
}

// An index file that cannot be rewritten stays as it was; no temporary is left.
TEST_F(IndexTest, FailedRewriteKeepsTheOldIndex) {
#ifdef _WIN32
    GTEST_SKIP() << "writes fail as on a full disk only under a cap on file sizes";
#else
    CreateIndexed({{"K", 2, "k"}});
    table_.SetStoreByIndex(true);
    // 30 records of 3 bytes: the table is 156 bytes long, its index 180.
    AppendKeys("K", std::vector<std::string>(30, "x"));
    const std::string before = ReadBytes(Path("K.IDX"));
    log_.clear();
    {
        test::FileSizeLimit limit(170);  // the table can be written, its index not
        table_.GoToRecord(0);
        table_.SetField("K", "a");
        EXPECT_EQ(table_.Post(0), kRecordWritten);
        EXPECT_EQ(table_.Delete(1), kRecordWritten);
    }
    EXPECT_EQ(Reports(), (Log{"Error: Cannot open IDX \"K.IDX\"", "Warning: Cannot create IDX"}));
    EXPECT_EQ(ReadBytes(Path("K.IDX")), before);
    EXPECT_EQ(Temporaries(), Log{});
#endif
}

// A rewrite makes a temporary of its own: a file of the name another index of the same
// base name, or another writer, would use is neither overwritten nor moved.
TEST_F(IndexTest, RewriteLeavesOtherTemporariesAlone) {
    CreateIndexed({{"K", 2, "k.ix"}});
    table_.SetStoreByIndex(true);
    WriteBytes(Path("K.$$$"), "another writer's");
    AppendKeys("K", {"y", "x"});
    EXPECT_EQ(EntriesOf(Path("K.IX"), 2), (std::vector<Entry>{{1, "x "}, {0, "y "}}));
    EXPECT_EQ(ReadBytes(Path("K.$$$")), "another writer's");
    EXPECT_EQ(Temporaries(), Log{"K.$$$"});
}

// Index files are outside input: a damaged one is reported and left alone, and a name
// that reaches out of the table's folder is never written.
TEST_F(IndexTest, DamagedIndexFilesAreNotUsed) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"size not a multiple", EntryBytes({{0, "x "}}) + "z"},
        {"record past the table", EntryBytes({{0, "x "}, {9, "q "}})},
        {"negative record", EntryBytes({{-1, "x "}})},
        // More entries than records: refused unread, however large the file claims to be.
        {"more entries than records", EntryBytes({{0, "x "}, {1, "y "}, {1, "y "}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CreateIndexed({{"K", 2, "k"}});
        AppendKeys("K", {"x", "y"});
        WriteBytes(Path("K.IDX"), c.bytes);
        table_.SetStoreByIndex(true);
        table_.SetField("K", "b");
        EXPECT_EQ(table_.Post(1), kRecordWritten);  // an index that cannot be read stops no Post
        EXPECT_EQ(Reports(), Log{"Error: Cannot open IDX \"K.IDX\""});
        EXPECT_EQ(ReadBytes(Path("K.IDX")), c.bytes);
        table_.SetStoreByIndex(false);
        table_.Close();
        log_.clear();
    }
}

TEST_F(IndexTest, HugeSparseIndexFileIsRefusedUnread) {
#ifdef _WIN32
    GTEST_SKIP() << "a file there is not sparse unless marked so";
#endif
    CreateIndexed({{"K", 2, "k"}});
    AppendKeys("K", {"x", "y"});
    { std::ofstream(Path("K.IDX"), std::ios::binary).put('\0'); }
    std::filesystem::resize_file(Path("K.IDX"), std::uintmax_t{6} << 36);  // 384 GiB, sparse
    table_.SetStoreByIndex(true);
    table_.SetField("K", "b");
    EXPECT_EQ(table_.Post(1), kRecordWritten);
    EXPECT_EQ(Reports(), Log{"Error: Cannot open IDX \"K.IDX\""});
    EXPECT_EQ(std::filesystem::file_size(Path("K.IDX")), std::uintmax_t{6} << 36);
}

TEST_F(IndexTest, IndexNameOutsideTheFolderIsNeverWritten) {
    table_.OnMakeFields = [](TqdDBF&, int, charay11& name, char& type, std::uint8_t& len,
                             std::uint8_t&, charay11& idx, TFieldReq&, TSortByIndex&) {
        std::copy_n("K", 1, name.begin());
        type = 'C';
        len = 2;
        std::copy_n(
            "../evilX"
            "IDX",
            11, idx.begin());
    };
    std::filesystem::create_directory(Path("sub"));
    const auto path = Path("sub") / "table.dbf";
    table_.CreateTable(path.string(), 2, 1);
    table_.OnMakeFields = nullptr;
    table_.SetFileName(path.string());
    ASSERT_TRUE(table_.Open());
    log_.clear();
    table_.SetStoreByIndex(true);
    table_.SetField("K", "x");
    table_.Append();
    EXPECT_EQ(Reports(), Log{"Error: Cannot open IDX \"../evilX.IDX\""});
    EXPECT_FALSE(std::filesystem::exists(Path("evilX.IDX")));
    EXPECT_EQ(table_.RecordCount(), 1);
}

TEST_F(IndexTest, BlankIndexNameMeansNoIndex) {
    table_.OnMakeFields = [](TqdDBF&, int, charay11& name, char& type, std::uint8_t& len,
                             std::uint8_t&, charay11& idx, TFieldReq&, TSortByIndex&) {
        name[0] = 'K';
        type = 'C';
        len = 2;
        idx.fill(' ');
    };
    table_.CreateTable(table().string(), 2, 1);
    table_.OnMakeFields = nullptr;
    table_.SetFileName(table().string());
    ASSERT_TRUE(table_.Open());
    EXPECT_FALSE(table_.FieldDef(1).HasIndex());
    table_.SetStoreByIndex(true);
    AppendKeys("K", {"x"});
    EXPECT_EQ(table_.Delete(0), kRecordWritten);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(FolderNames(dir_).size(), 1u);
}

TEST_F(IndexTest, ReindexRebuildsEveryIndexUnderTheLock) {
    CreateIndexed({{"A", 1, "a"},
                   {"B", 1, ""},
                   {"C", 1, "c.ix", TFieldReq::dbfDuplicates, TSortByIndex::dbfDescending}});
    for (const auto& row : {std::vector<std::string>{"q", "-", "1"}, {"p", "-", "2"}}) {
        table_.SetField("A", row[0]);
        table_.SetField("C", row[2]);
        table_.Append();
    }
    std::vector<int> lockDuringProgress;
    table_.OnProgress = [&](TqdDBF&, const std::string&, int) {
        lockDuringProgress.push_back(ByteAt(table(), layout::kLockFlag));
    };
    EXPECT_TRUE(table_.Reindex());
    EXPECT_EQ(EntriesOf(Path("A.IDX"), 1), (std::vector<Entry>{{1, "p"}, {0, "q"}}));
    EXPECT_EQ(EntriesOf(Path("C.IX"), 1), (std::vector<Entry>{{1, "2"}, {0, "1"}}));
    EXPECT_EQ(lockDuringProgress, std::vector<int>(lockDuringProgress.size(), 1));
    EXPECT_EQ(ByteAt(table(), layout::kLockFlag), 0);

    PokeByte(table(), layout::kLockFlag, 1);  // another writer holds the table
    std::filesystem::remove(Path("A.IDX"));
    EXPECT_FALSE(table_.Reindex());
    EXPECT_FALSE(std::filesystem::exists(Path("A.IDX")));
    EXPECT_EQ(ByteAt(table(), layout::kLockFlag), 1);
}

// Keys gathered while records are appended whole give the index that reading the records
// gives, also where something else changed the records meanwhile (then they are read).
TEST_F(IndexTest, ReindexFromGatheredKeysWritesWhatTheRecordsGive) {
    const auto record = [](char key) { return std::string(" ") + key; };
    const struct {
        std::string name;
        TFieldReq req;
        std::function<void(TqdDBF&)> between;  // between the two runs of records
    } cases[] = {
        {"nothing", TFieldReq::dbfDuplicates, [](TqdDBF&) {}},
        {"a unique index refusing", TFieldReq::dbfUnique, [](TqdDBF&) {}},
        {"another writer appending", TFieldReq::dbfDuplicates,
         [this](TqdDBF&) {
             TqdDBF other;
             other.SetFileName(table().string());
             ASSERT_TRUE(other.Open());
             other.SetField("K", "m");
             other.Append();
         }},
        {"a record rewritten", TFieldReq::dbfDuplicates,
         [](TqdDBF& table) {
             table.GoToRecord(0);
             table.SetField("K", "z");
             ASSERT_EQ(table.Post(0), kRecordWritten);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<bool, std::pair<std::string, Log>> made;  // by whether keys were gathered
        for (const bool gather : {false, true}) {
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            CreateIndexed({{"K", 1, "k", c.req}});
            if (gather) table_.GatherIndexKeys(8);
            ASSERT_TRUE(table_.AppendRecordBytes(record('b') + record('a') + record('b')));
            c.between(table_);
            ASSERT_TRUE(table_.AppendRecordBytes(record('c') + record('a')));
            EXPECT_TRUE(table_.Reindex());
            made[gather] = {ReadBytes(Path("K.IDX")), log_};
            table_.Close();
        }
        EXPECT_EQ(made[true], made[false]);
    }
}

// A handler that throws after the record was written: the record leaves the indexes,
// the lock is released, and Post tells the record was written.
TEST_F(IndexTest, PostSurvivesAnyExceptionAfterTheLock) {
    CreateIndexed({{"K", 2, "k"}});
    table_.SetStoreByIndex(true);
    AppendKeys("K", {"x", "y"});
    table_.OnChanged = [](TqdDBF&) { throw 42; };
    table_.SetField("K", "z");
    EXPECT_EQ(table_.Post(1), kRecordWritten);
    EXPECT_EQ(EntriesOf(Path("K.IDX"), 2), (std::vector<Entry>{{0, "x "}}));
    EXPECT_EQ(ByteAt(table(), layout::kLockFlag), 0);
}

class SearchTest : public IndexTest {
  protected:
    void SetUp() override {
        CreateIndexed({{"NAME", 10, "names"}});
        AppendKeys("NAME", {"eve", "Bob", "al", "Dan", "carl"});
        table_.MakeIndex(Path("NAMES.IDX").string(), "NAME");
        table_.OnQuery = [this](TqdDBF&, const std::string& idx, const std::string& field,
                                const std::string& key, bool& accept, bool& cancel) {
            log_.push_back("OnQuery " + idx + " " + field + " " + key);
            accept = key == acceptKey_;
            cancel = accept && cancelOnAccept_;
        };
        table_.OnFound = [this](TqdDBF& sender) {
            log_.push_back("OnFound " + sender.GetField("name"));
        };
        table_.OnProgress = [this](TqdDBF&, const std::string& op, int p) {
            log_.push_back(op + " " + std::to_string(p));
        };
        table_.OnLoaded = nullptr;
        log_.clear();
    }
    std::string acceptKey_;
    bool cancelOnAccept_ = false;
};

TEST_F(SearchTest, AcceptedKeysLoadTheirRecords) {
    acceptKey_ = "Bob";
    table_.SearchByKey("NAMES.IDX", "name");
    EXPECT_EQ(log_,
              (Log{"OnQuery NAMES.IDX name al", "Search by key 20", "OnQuery NAMES.IDX name Bob",
                   "OnFound Bob", "Search by key 40", "OnQuery NAMES.IDX name carl",
                   "Search by key 60", "OnQuery NAMES.IDX name Dan", "Search by key 80",
                   "OnQuery NAMES.IDX name eve", "Search by key 100"}));
    EXPECT_EQ(table_.CurrentRec(), 1);
}

// A foreign table may keep its field names in lower case; the name still finds its field.
TEST_F(SearchTest, LowerCaseStoredNameFindsItsField) {
    table_.Close();
    for (std::size_t i = 0; i < 4; ++i)
        PokeByte(table(), static_cast<std::size_t>(layout::DescriptorOffset(0)) + i,
                 static_cast<std::uint8_t>("name"[i]));
    ASSERT_TRUE(table_.Open());
    ASSERT_EQ(table_.FieldDef(1).Name(), "name");
    acceptKey_ = "Dan";
    log_.clear();
    table_.SearchByKey("NAMES.IDX", "Name");
    EXPECT_THAT(log_, ::testing::Contains("OnFound Dan"));
    EXPECT_THAT(Reports(), ::testing::IsEmpty());
}

TEST_F(SearchTest, CancelStopsAfterTheKey) {
    acceptKey_ = "Bob";
    cancelOnAccept_ = true;
    table_.SearchByKey("NAMES.IDX", "NAME");
    EXPECT_EQ(log_, (Log{"OnQuery NAMES.IDX NAME al", "Search by key 20",
                         "OnQuery NAMES.IDX NAME Bob", "OnFound Bob", "Search by key 100"}));
}

TEST_F(SearchTest, RefusalsReadNothing) {
    WriteBytes(Path("SHORT.IDX"), std::string(71, ' '));
    WriteBytes(Path("FAR.IDX"), EntryBytes({{5, "zed       "}}));
    const struct {
        const char* idx;
        const char* field;
        std::string report;
    } cases[] = {
        {"SHORT.IDX", "NAME", "Error: Error of reading IDX \"SHORT.IDX\""},
        {"FAR.IDX", "NAME", "Error: Error of reading IDX \"FAR.IDX\""},
        {"NAMES.IDX", "Nope", "Warning: Index field \"Nope\" not found"},
        {"NONE.IDX", "NAME",
         "Error: Cannot open IDX \"" + StoredFileName((dir_ / "").string()) + "NONE.IDX\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idx);
        log_.clear();
        table_.SearchByKey(c.idx, c.field);
        EXPECT_EQ(log_, Log{c.report});
    }
}

TEST_F(SearchTest, WithoutOnFoundNothingHappens) {
    table_.OnFound = nullptr;
    table_.SearchByKey("NONE.IDX", "NAME");
    table_.SearchByKey("NAMES.IDX", "NAME");
    EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace vkm::dbf::testing
