#include "dbf/IndexList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>

#include "dbf/IndexLayout.h"
#include "dbf/KeyOrder.h"

namespace vkm::dbf {

std::string ItemText(const IndexEntry& entry) {
    return indexlayout::kItemLead + entry.key + indexlayout::kItemSeparator +
           std::to_string(entry.recNo);
}

// The record number follows the last separator: a key may hold the separator byte itself.
std::optional<IndexEntry> EntryFromItem(const std::string& item) {
    const std::size_t separator = item.rfind(indexlayout::kItemSeparator);
    if (item.empty() || item[0] != indexlayout::kItemLead || separator == std::string::npos)
        return std::nullopt;
    const char* first = item.data() + separator + 1;
    const char* last = item.data() + item.size();
    IndexEntry entry;
    const auto [end, error] = std::from_chars(first, last, entry.recNo);
    if (first == last || error != std::errc() || end != last || entry.recNo < 0)
        return std::nullopt;
    entry.key = item.substr(1, separator - 1);
    return entry;
}

bool IndexList::Add(IndexEntry entry, bool deleted) {
    if (unique_) {
        const auto [holder, added] = holders_.try_emplace(keyorder::SortKey(entry.key), 0);
        if (!added) {
            const std::size_t at = holder->second;
            const bool heldDeleted = Deleted(entries_[at].recNo, deleted_[at]);
            if (heldDeleted == Deleted(entry.recNo, deleted)) return false;
            if (heldDeleted) entries_[at] = std::move(entry);  // the live record takes its place
            deleted_[at] = false;
            return true;
        }
        holder->second = entries_.size();
        deleted_.push_back(deleted);
    }
    entries_.push_back(std::move(entry));
    return true;
}

bool IndexList::Deleted(std::int32_t recNo, bool marked) const {
    return marked || (markedDeleted_ && markedDeleted_(recNo));
}

namespace {

// For each number 0..count-1 its place among them all ordered by decimal text ("10"
// before "9"): the numbers visited depth first as a tree of digits.
std::vector<std::uint32_t> DecimalTextRanks(std::uint32_t count) {
    std::vector<std::uint32_t> ranks(count);
    std::uint32_t next = 0;
    std::uint64_t number = 0;
    while (next < count) {
        ranks[number] = next++;
        if (number * 10 < count && number != 0) {
            number *= 10;  // down to the first child
            continue;
        }
        if (number == 0) {  // 0 has no children: 1 follows
            number = 1;
            continue;
        }
        // On to the next sibling; up while this one was the last or is past the end.
        while (number % 10 == 9 || number + 1 >= count) number /= 10;
        ++number;
    }
    return ranks;
}

}  // namespace

std::vector<IndexEntry> IndexList::Ascending() const {
    // By key, then by the record number's decimal text. Equal keys share one sort key,
    // made once and ranked once; the entries are then ordered by two numbers.
    std::unordered_map<std::string, std::uint32_t> keyIds;
    std::vector<std::uint32_t> keyOf(entries_.size());
    std::int32_t lastRecord = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto id = static_cast<std::uint32_t>(keyIds.size());
        keyOf[i] = keyIds.try_emplace(keyorder::SortKey(entries_[i].key), id).first->second;
        lastRecord = std::max(lastRecord, entries_[i].recNo);
    }
    std::vector<const std::string*> keys(keyIds.size());
    for (const auto& [key, id] : keyIds) keys[id] = &key;
    std::vector<std::uint32_t> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return *keys[a] < *keys[b]; });
    std::vector<std::uint32_t> keyRank(keys.size());
    for (std::uint32_t rank = 0; rank < byKey.size(); ++rank) keyRank[byKey[rank]] = rank;
    const auto recordRank = DecimalTextRanks(static_cast<std::uint32_t>(lastRecord + 1));

    // (key rank, record rank) in one number; the entry's place breaks a tie (a damaged
    // list may hold a record twice under one key).
    std::vector<std::pair<std::uint64_t, std::size_t>> order(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        order[i] = {(std::uint64_t{keyRank[keyOf[i]]} << 32) |
                        recordRank[static_cast<std::size_t>(entries_[i].recNo)],
                    i};
    std::sort(order.begin(), order.end());
    std::vector<IndexEntry> sorted;
    sorted.reserve(entries_.size());
    for (const auto& [rank, i] : order) sorted.push_back(entries_[i]);
    return sorted;
}

std::optional<std::vector<IndexEntry>> IndexList::Ordered(
    TSortByIndex sort, std::size_t keyLength,
    const std::function<void(TStringList&)>& altSort) const {
    std::vector<IndexEntry> sorted = Ascending();
    if (sort == TSortByIndex::dbfDescending) std::reverse(sorted.begin(), sorted.end());
    if (sort != TSortByIndex::dbfAlternative || !altSort) return sorted;

    TStringList items;
    items.reserve(sorted.size());
    for (const auto& entry : sorted) items.push_back(ItemText(entry));
    altSort(items);
    sorted.clear();
    for (const auto& item : items) {
        auto entry = EntryFromItem(item);
        if (!entry || entry->key.size() != keyLength) return std::nullopt;
        sorted.push_back(std::move(*entry));
    }
    return sorted;
}

}  // namespace vkm::dbf
