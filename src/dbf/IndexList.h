#pragma once
// The entries of one index while it is built or refiled: kept in key order (KeyOrder),
// equal keys in the order of their record numbers' decimal texts; a unique index
// refuses a key equal to one it holds.
//
// Made for tables of millions of records: each distinct key is stored and given its sort
// form once, an entry is two numbers, and the order comes from counting, not comparing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbf/NumberColumn.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

struct IndexEntry {
    std::int32_t recNo = 0;
    std::string key;
    bool operator==(const IndexEntry&) const = default;
};

// Takes the next bytes of a file being written; false when they could not be written.
using ByteSink = std::function<bool(std::string_view bytes)>;

class IndexList {
  public:
    // Whether record recNo is marked deleted: asked only when keys clash in a unique
    // index, of the records added without their mark (refiling knows only its own).
    using DeletedMark = std::function<bool(std::int32_t recNo)>;

    // Keys are `keyLength` bytes, the field's full width; a key of another length is
    // blank-padded or cut to it.
    IndexList(TFieldReq req, std::size_t keyLength, DeletedMark markedDeleted = {});

    // False when a unique index already holds an equal key: the entry is left out. Of a
    // live and a deleted record with equal keys the live one is kept, quietly: an index
    // built from the records then holds what refiling each write would have given it.
    bool Add(std::int32_t recNo, std::string_view key, bool deleted = false);
    bool Add(const IndexEntry& entry, bool deleted = false) {
        return Add(entry.recNo, entry.key, deleted);
    }
    // Adds records as a table file holds them, one after another, numbered from `first`:
    // each the key of `keyLength` bytes at `keyOffset`, deleted when marked so; `refused`
    // gets each a unique index leaves out.
    void AddRecords(std::string_view records, std::size_t recordLength, std::size_t keyOffset,
                    std::int32_t first, const std::function<void(std::int32_t recNo)>& refused);
    std::size_t Size() const { return keyOf_.Size(); }
    // Room for this many entries, made once.
    void Reserve(std::size_t entries) { keyOf_.Reserve(entries); }

    // The entries in the order `sort` writes them. dbfAlternative hands the items, in
    // ascending order and in their text form, to `altSort` and takes them back as it left
    // them; nullopt when an item no longer has that form or its key is not the key length
    // long. A sort byte outside the three orders writes ascending.
    std::optional<std::vector<IndexEntry>> Ordered(
        TSortByIndex sort, const std::function<void(TStringList&)>& altSort) const;
    // Hands the index file's bytes (IndexLayout.h) for `sort`, as Ordered gives the
    // entries when no `altSort` reorders them, to `write` a piece at a time; false when
    // `write` returned false.
    bool WriteFile(TSortByIndex sort, const ByteSink& write) const;

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The number of the distinct key of `keyLength_` bytes at `key`, stored the first time
    // it is seen.
    std::uint32_t KeyNumber(const char* key);
    std::uint32_t FoundOrStored(std::string_view key);
    void Rehash(std::size_t slots);
    std::string_view StoredKey(std::uint32_t number) const;
    bool Place(std::int32_t recNo, std::uint32_t number, bool deleted);
    bool Deleted(std::int32_t recNo, bool marked) const;
    std::int32_t RecordOf(std::size_t entry) const;
    // Entries are no longer records 0, 1, 2...: their record numbers are kept from now on.
    void LeaveRecordOrder();
    template <typename Visit>
    void ByRecordText(Visit visit) const;
    template <typename Visit>
    void InOrder(TSortByIndex sort, Visit visit) const;

    bool unique_;
    std::size_t keyLength_;
    DeletedMark markedDeleted_;

    // Entry i: distinct key keyOf_[i], record i while in record order (as when built from
    // a table), else record recNos_[i].
    NumberColumn keyOf_;
    bool inRecordOrder_ = true;
    std::vector<std::int32_t> recNos_;

    // The distinct keys one after another, found through an open-addressed table of their
    // numbers + 1 (0: free); the last one found is tried first, as neighbours often agree.
    std::string keys_;
    std::vector<std::uint32_t> slots_;
    std::uint32_t lastKey_ = kNone;
    // Keys that compare equal (letter case aside) share a class: its sort form, and per
    // distinct key its class.
    std::unordered_map<std::string, std::uint32_t> classOfSortKey_;
    std::vector<const std::string*> sortKeyOfClass_;
    std::vector<std::uint32_t> classOfKey_;

    // Unique indexes only: the entry holding each class, and whether an entry's record is
    // known to be deleted.
    std::vector<std::uint32_t> holderOfClass_;
    std::vector<bool> deleted_;
};

// The item text of an entry, and the entry back from one.
std::string ItemText(const IndexEntry& entry);
std::optional<IndexEntry> EntryFromItem(const std::string& item);

}  // namespace vkm::dbf
