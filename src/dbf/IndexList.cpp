#include "dbf/IndexList.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <tuple>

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

std::vector<IndexEntry> IndexList::Ascending() const {
    // By key, then by the record number's decimal text; each computed once per entry.
    std::vector<std::string> sortKeys;
    std::vector<std::string> recNos;
    sortKeys.reserve(entries_.size());
    recNos.reserve(entries_.size());
    for (const auto& entry : entries_) {
        sortKeys.push_back(keyorder::SortKey(entry.key));
        recNos.push_back(std::to_string(entry.recNo));
    }
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(sortKeys[a], recNos[a]) < std::tie(sortKeys[b], recNos[b]);
    });
    std::vector<IndexEntry> sorted;
    sorted.reserve(entries_.size());
    for (std::size_t i : order) sorted.push_back(entries_[i]);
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
