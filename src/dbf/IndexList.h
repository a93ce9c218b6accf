#pragma once
// The entries of one index while it is built or refiled: kept in key order (KeyOrder),
// equal keys in the order of their record numbers' decimal texts; a unique index
// refuses a key equal to one it holds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbf/TqdDBF.h"

namespace vkm::dbf {

struct IndexEntry {
    std::int32_t recNo = 0;
    std::string key;
    bool operator==(const IndexEntry&) const = default;
};

class IndexList {
  public:
    // Whether record recNo is marked deleted: asked only when keys clash in a unique
    // index, of the records added without their mark (refiling knows only its own).
    using DeletedMark = std::function<bool(std::int32_t recNo)>;

    explicit IndexList(TFieldReq req, DeletedMark markedDeleted = {})
        : unique_(req == TFieldReq::dbfUnique), markedDeleted_(std::move(markedDeleted)) {}

    // False when a unique index already holds an equal key: the entry is left out. Of a
    // live and a deleted record with equal keys the live one is kept, quietly: an index
    // built from the records then holds what refiling each write would have given it.
    bool Add(IndexEntry entry, bool deleted = false);
    std::size_t Size() const { return entries_.size(); }

    // The entries in the order `sort` writes them. dbfAlternative hands the items, in
    // ascending order and in their text form, to `altSort` and takes them back as it left
    // them; nullopt when an item no longer has that form or its key is not `keyLength`
    // long. A sort byte outside the three orders writes ascending.
    std::optional<std::vector<IndexEntry>> Ordered(
        TSortByIndex sort, std::size_t keyLength,
        const std::function<void(TStringList&)>& altSort) const;

  private:
    std::vector<IndexEntry> Ascending() const;
    bool Deleted(std::int32_t recNo, bool marked) const;

    bool unique_;
    DeletedMark markedDeleted_;
    std::vector<IndexEntry> entries_;
    // Unique indexes only: the entry holding each key (by its sort key), and whether its
    // record is known to be deleted.
    std::unordered_map<std::string, std::size_t> holders_;
    std::vector<bool> deleted_;
};

// The item text of an entry, and the entry back from one.
std::string ItemText(const IndexEntry& entry);
std::optional<IndexEntry> EntryFromItem(const std::string& item);

}  // namespace vkm::dbf
