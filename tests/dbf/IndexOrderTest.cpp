// The order an index list writes, against the plain definition: entries sorted by their
// keys' sort forms, then by the decimal texts of their record numbers, then as added;
// a unique index keeps one entry per key, the live record's where one is deleted. Lists
// of few and of many distinct keys, sizes around powers of ten, records added from a
// table's bytes or one by one out of order.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

#include "dbf/IndexLayout.h"
#include "dbf/IndexList.h"
#include "dbf/KeyOrder.h"

namespace vkm::dbf::testing {
namespace {

constexpr std::size_t kKeyLength = 3;

struct Row {
    std::int32_t recNo;
    std::string key;
    bool deleted;
};

// Keys of kKeyLength bytes (Windows-1250): letters of either case, accents, CH, blanks.
std::vector<std::string> KeyPool(std::size_t size, std::mt19937& random) {
    static const std::string kBytes = "aAbcCHh \xE8\xC8\xE1\xC1z9-";
    std::vector<std::string> pool;
    for (std::size_t i = 0; i < size; ++i) {
        std::string key;
        for (std::size_t k = 0; k < kKeyLength; ++k) key += kBytes[random() % kBytes.size()];
        pool.push_back(key);
    }
    return pool;
}

// What the list must write, by the plain definition.
std::vector<IndexEntry> Expected(const std::vector<Row>& rows, bool unique, bool descending) {
    std::vector<IndexEntry> kept;
    std::vector<bool> keptDeleted;
    std::map<std::string, std::size_t> holder;
    for (const Row& row : rows) {
        const std::string form = keyorder::SortKey(row.key);
        if (!unique || !holder.contains(form)) {
            holder[form] = kept.size();
            kept.push_back({row.recNo, row.key});
            keptDeleted.push_back(row.deleted);
            continue;
        }
        const std::size_t at = holder[form];
        if (keptDeleted[at] && !row.deleted) kept[at] = {row.recNo, row.key};
        keptDeleted[at] = keptDeleted[at] && row.deleted;
    }
    using Order = std::pair<std::string, std::string>;  // sort form, decimal text
    std::vector<std::pair<Order, IndexEntry>> sorted;
    for (const IndexEntry& entry : kept)
        sorted.push_back({{keyorder::SortKey(entry.key), std::to_string(entry.recNo)}, entry});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IndexEntry> entries;
    for (const auto& [form, entry] : sorted) entries.push_back(entry);
    if (descending) std::reverse(entries.begin(), entries.end());
    return entries;
}

std::string FileBytesOf(const std::vector<IndexEntry>& entries) {
    std::string bytes;
    for (const IndexEntry& entry : entries) {
        const auto recNo = static_cast<std::uint32_t>(entry.recNo);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((recNo >> (8 * i)) & 0xFF);
        bytes += entry.key;
    }
    return bytes;
}

std::string Written(const IndexList& list, TSortByIndex sort) {
    std::string bytes;
    EXPECT_TRUE(list.WriteFile(sort, [&](std::string_view piece) {
        bytes += piece;
        return true;
    }));
    return bytes;
}

TEST(IndexOrderTest, ListsWriteKeyOrderThenDecimalRecordOrder) {
    std::mt19937 random(30);
    for (const std::size_t count : {1u, 9u, 10u, 11u, 99u, 101u, 1000u, 1234u, 20000u})
        for (const std::size_t distinct : {1u, 2u, 40u, 100000u})
            for (const bool unique : {false, true})
                for (const bool inTableOrder : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << count << " records, " << distinct << " keys"
                                 << (unique ? ", unique" : "")
                                 << (inTableOrder ? ", from a table" : ", out of order"));
                    const auto pool = KeyPool(std::min(distinct, count), random);
                    std::vector<Row> rows;
                    for (std::size_t r = 0; r < count; ++r)
                        rows.push_back({static_cast<std::int32_t>(r), pool[random() % pool.size()],
                                        random() % 4 == 0});
                    // Refiling reads a list in index order, which may name a record twice.
                    if (!inTableOrder) {
                        std::shuffle(rows.begin(), rows.end(), random);
                        rows.push_back(rows.front());
                    }

                    IndexList list(unique ? TFieldReq::dbfUnique : TFieldReq::dbfDuplicates,
                                   kKeyLength);
                    if (inTableOrder) {
                        std::string records;
                        for (const Row& row : rows) records += (row.deleted ? "*" : " ") + row.key;
                        list.AddRecords(records, 1 + kKeyLength, 1, 0, [](std::int32_t) {});
                    } else {
                        for (const Row& row : rows) list.Add(row.recNo, row.key, row.deleted);
                    }

                    for (const auto sort :
                         {TSortByIndex::dbfAscending, TSortByIndex::dbfDescending}) {
                        const bool descending = sort == TSortByIndex::dbfDescending;
                        const auto expected = Expected(rows, unique, descending);
                        ASSERT_EQ(list.Ordered(sort, {}), expected);
                        ASSERT_EQ(Written(list, sort), FileBytesOf(expected));
                    }
                }
}

}  // namespace
}  // namespace vkm::dbf::testing
