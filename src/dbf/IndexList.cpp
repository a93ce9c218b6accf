#include "dbf/IndexList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include "dbf/DbfLayout.h"
#include "dbf/IndexLayout.h"
#include "dbf/KeyOrder.h"
#include "dbf/TableText.h"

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

IndexList::IndexList(TFieldReq req, std::size_t keyLength, DeletedMark markedDeleted)
    : unique_(req == TFieldReq::dbfUnique),
      keyLength_(keyLength),
      markedDeleted_(std::move(markedDeleted)) {}

std::string_view IndexList::StoredKey(std::uint32_t number) const {
    return {keys_.data() + std::size_t{number} * keyLength_, keyLength_};
}

namespace {

// memcmp(a, b, n) == 0 for the few bytes of a key, without a call.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    for (; n > 0; --n)
        if (*a++ != *b++) return false;
    return true;
}

}  // namespace

std::uint32_t IndexList::KeyNumber(const char* key) {
    if (lastKey_ != kNone &&
        SameBytes(keys_.data() + std::size_t{lastKey_} * keyLength_, key, keyLength_))
        return lastKey_;
    return lastKey_ = FoundOrStored(std::string_view(key, keyLength_));
}

std::uint32_t IndexList::FoundOrStored(std::string_view wanted) {
    // At most half the slots taken, so a search meets a free one soon.
    if (2 * (classOfKey_.size() + 1) > slots_.size())
        Rehash(std::max<std::size_t>(64, 2 * slots_.size()));
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(wanted)&mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask)
        if (StoredKey(slots_[slot] - 1) == wanted) return slots_[slot] - 1;

    const auto number = static_cast<std::uint32_t>(classOfKey_.size());
    slots_[slot] = number + 1;
    keys_ += wanted;
    const auto [held, added] = classOfSortKey_.try_emplace(
        keyorder::SortKey(wanted), static_cast<std::uint32_t>(sortKeyOfClass_.size()));
    if (added) {
        sortKeyOfClass_.push_back(&held->first);
        if (unique_) holderOfClass_.push_back(kNone);
    }
    classOfKey_.push_back(held->second);
    return number;
}

void IndexList::Rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::uint32_t number = 0; number < classOfKey_.size(); ++number) {
        std::size_t slot = std::hash<std::string_view>{}(StoredKey(number)) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = number + 1;
    }
}

bool IndexList::Add(std::int32_t recNo, std::string_view key, bool deleted) {
    if (key.size() == keyLength_) return Place(recNo, KeyNumber(key.data()), deleted);
    return Place(recNo, KeyNumber(text::FitToField('C', keyLength_, key).data()), deleted);
}

void IndexList::AddRecords(std::string_view records, std::size_t recordLength,
                           std::size_t keyOffset, std::int32_t first,
                           const std::function<void(std::int32_t recNo)>& refused) {
    const std::size_t count = records.size() / recordLength;
    if (!unique_ && inRecordOrder_ && first == static_cast<std::int64_t>(keyOf_.Size())) {
        // Each record is entry and record number at once: only its key is kept.
        for (std::size_t k = 0; k < count; ++k)
            keyOf_.PushBack(KeyNumber(records.data() + k * recordLength + keyOffset));
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const char* record = records.data() + k * recordLength;
        const auto recNo = first + static_cast<std::int32_t>(k);
        if (!Place(recNo, KeyNumber(record + keyOffset), record[0] == layout::kDeletedRecord))
            refused(recNo);
    }
}

std::int32_t IndexList::RecordOf(std::size_t i) const {
    return inRecordOrder_ ? static_cast<std::int32_t>(i) : recNos_[i];
}

void IndexList::LeaveRecordOrder() {
    if (!inRecordOrder_) return;
    inRecordOrder_ = false;
    recNos_.resize(keyOf_.Size());
    std::iota(recNos_.begin(), recNos_.end(), 0);
}

bool IndexList::Place(std::int32_t recNo, std::uint32_t number, bool deleted) {
    if (unique_) {
        std::uint32_t& holder = holderOfClass_[classOfKey_[number]];
        if (holder != kNone) {
            LeaveRecordOrder();  // this record is left out or takes another's place
            const bool heldDeleted = Deleted(recNos_[holder], deleted_[holder]);
            if (heldDeleted == Deleted(recNo, deleted)) return false;
            if (heldDeleted) {  // the live record takes its place
                recNos_[holder] = recNo;
                keyOf_.Set(holder, number);
            }
            deleted_[holder] = false;
            return true;
        }
        holder = static_cast<std::uint32_t>(keyOf_.Size());
        deleted_.push_back(deleted);
    }
    if (recNo != static_cast<std::int64_t>(keyOf_.Size())) LeaveRecordOrder();
    if (!inRecordOrder_) recNos_.push_back(recNo);
    keyOf_.PushBack(number);
    return true;
}

bool IndexList::Deleted(std::int32_t recNo, bool marked) const {
    return marked || (markedDeleted_ && markedDeleted_(recNo));
}

namespace {

// Calls `visit` with each number 0..count-1 in the order of their decimal texts ("10"
// before "9"): the numbers visited depth first as a tree of digits.
template <typename Visit>
void InDecimalTextOrder(std::uint32_t count, Visit visit) {
    std::uint64_t number = 0;
    for (std::uint32_t visited = 0; visited < count; ++visited) {
        visit(static_cast<std::uint32_t>(number));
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
}

}  // namespace

// Visits the entries' positions ordered by their record numbers' decimal texts, entries
// of one record in the order added (a damaged list may hold a record twice).
template <typename Visit>
void IndexList::ByRecordText(Visit visit) const {
    const auto count = static_cast<std::uint32_t>(keyOf_.Size());
    if (inRecordOrder_) {
        InDecimalTextOrder(count, visit);
        return;
    }
    // Counted per record, then each record's first place given in decimal-text order.
    const std::int32_t last = *std::max_element(recNos_.begin(), recNos_.end());
    std::vector<std::uint32_t> place(static_cast<std::size_t>(last) + 1, 0);
    for (const std::int32_t recNo : recNos_) ++place[static_cast<std::size_t>(recNo)];
    std::uint32_t next = 0;
    InDecimalTextOrder(static_cast<std::uint32_t>(place.size()),
                       [&](std::uint32_t r) { next += std::exchange(place[r], next); });
    const auto order = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    for (std::uint32_t i = 0; i < count; ++i)
        order[place[static_cast<std::size_t>(recNos_[i])]++] = i;
    std::for_each(order.get(), order.get() + count, visit);
}

// Visits the entries' positions in the order `sort` writes them (dbfAlternative as
// ascending). The classes are ranked by their sort forms; the entries, taken in record
// order, are counted into the places of their key's class: by key, then by record.
template <typename Visit>
void IndexList::InOrder(TSortByIndex sort, Visit visit) const {
    std::vector<std::uint32_t> byForm(sortKeyOfClass_.size());
    std::iota(byForm.begin(), byForm.end(), 0u);
    std::sort(byForm.begin(), byForm.end(), [&](std::uint32_t a, std::uint32_t b) {
        return *sortKeyOfClass_[a] < *sortKeyOfClass_[b];
    });
    std::vector<std::uint32_t> rankOfClass(byForm.size());
    for (std::uint32_t rank = 0; rank < byForm.size(); ++rank) rankOfClass[byForm[rank]] = rank;
    std::vector<std::uint32_t> rankOfKey(classOfKey_.size());
    for (std::size_t key = 0; key < classOfKey_.size(); ++key)
        rankOfKey[key] = rankOfClass[classOfKey_[key]];

    // Few classes, ascending, records in table order (an index built from a table): a walk
    // in record order per class, with no order of the entries kept, which for millions of
    // entries costs more than the walks.
    constexpr std::size_t kFewClasses = 2;
    if (byForm.size() <= kFewClasses && inRecordOrder_ && sort != TSortByIndex::dbfDescending) {
        for (std::uint32_t rank = 0; rank < byForm.size(); ++rank)
            ByRecordText([&](std::uint32_t i) {
                if (rankOfKey[keyOf_[i]] == rank) visit(i);
            });
        return;
    }
    std::vector<std::uint32_t> place(byForm.size() + 1, 0);
    const std::size_t count = keyOf_.Size();
    for (std::size_t i = 0; i < count; ++i) ++place[rankOfKey[keyOf_[i]] + 1];
    std::partial_sum(place.begin(), place.end(), place.begin());
    const auto order = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    ByRecordText([&](std::uint32_t i) { order[place[rankOfKey[keyOf_[i]]]++] = i; });
    if (sort == TSortByIndex::dbfDescending)
        std::for_each(std::make_reverse_iterator(order.get() + count),
                      std::make_reverse_iterator(order.get()), visit);
    else
        std::for_each(order.get(), order.get() + count, visit);
}

std::optional<std::vector<IndexEntry>> IndexList::Ordered(
    TSortByIndex sort, const std::function<void(TStringList&)>& altSort) const {
    std::vector<IndexEntry> sorted;
    sorted.reserve(keyOf_.Size());
    InOrder(sort, [&](std::uint32_t i) {
        sorted.push_back({RecordOf(i), std::string(StoredKey(keyOf_[i]))});
    });
    if (sort != TSortByIndex::dbfAlternative || !altSort) return sorted;

    TStringList items;
    items.reserve(sorted.size());
    for (const auto& entry : sorted) items.push_back(ItemText(entry));
    altSort(items);
    sorted.clear();
    for (const auto& item : items) {
        auto entry = EntryFromItem(item);
        if (!entry || entry->key.size() != keyLength_) return std::nullopt;
        sorted.push_back(std::move(*entry));
    }
    return sorted;
}

bool IndexList::WriteFile(TSortByIndex sort, const ByteSink& write) const {
    // In pieces of about 1 MB, so the whole file is never held; no larger than the
    // entries there are, so a small index writes small.
    const std::size_t entrySize = indexlayout::EntrySize(keyLength_);
    const std::size_t pieceEntries =
        std::max<std::size_t>(std::min<std::size_t>((1 << 20) / entrySize, Size()), 1);
    std::string piece(pieceEntries * entrySize, '\0');
    auto* at = reinterpret_cast<std::uint8_t*>(piece.data());
    std::size_t held = 0;
    bool written = true;
    InOrder(sort, [&](std::uint32_t i) {
        layout::PutI32(at + indexlayout::kRecordNumber, RecordOf(i));
        std::memcpy(at + indexlayout::kKey, keys_.data() + std::size_t{keyOf_[i]} * keyLength_,
                    keyLength_);
        at += entrySize;
        if (++held < pieceEntries) return;
        written = written && write(piece);
        at = reinterpret_cast<std::uint8_t*>(piece.data());
        held = 0;
    });
    return written && (held == 0 || write(std::string_view(piece).substr(0, held * entrySize)));
}

}  // namespace vkm::dbf
