#pragma once
// The memo store of a table: whole files kept under a caller's number with their
// extension and modification time. Entries are only appended; deleting one marks it.
// The store is outside input: a size that is negative or runs past the end of the file
// makes it damaged, and nothing past its end is ever read.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbf/MemoLayout.h"
#include "dbf/TableFile.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

enum class MemoResult {
    kDone,
    kNotThere,      // no such source file (Store), no present entry with the Id (Extract, Delete)
    kFailed,        // the store cannot be opened, read or written, or is damaged
    kOutputFailed,  // Extract: the output file cannot be written (the store is fine)
};

// Where a store was last seen whole, for the next store by the same table object: the
// file, its last entry's header and offset, and the end of the entries. A store that still
// holds that header there is read on from the end alone.
struct MemoStoreEnd {
    FileIdentity file;
    std::int64_t lastEntry = -1;  // -1: no entry
    std::array<std::uint8_t, memolayout::kHeaderSize> lastHeader{};
    std::int64_t end = 0;
};

class MemoStore {
  public:
    // `path` of the store in UTF-8.
    explicit MemoStore(std::string path) : path_(std::move(path)) {}

    // Appends the file `source`; a file of 2 GiB or more is refused (kFailed) since the
    // entry keeps its size in 32 bits. A failure leaves the store as it was.
    // `known` is where this store was last seen whole, or nullopt; it is where the store
    // is whole after this store, or nullopt when that is not known.
    MemoResult Store(std::int32_t id, const std::string& source,
                     std::optional<MemoStoreEnd>& known) const;
    // Writes the first present entry with `id` out as `destination` with its extension
    // replaced by the stored one (none when none was stored), cut to `capacity`
    // characters; `destination` becomes that name. The output is written beside and put
    // in place whole, with the stored modification time.
    MemoResult Extract(std::int32_t id, std::string& destination, std::size_t capacity) const;
    // Marks the first present entry with `id` deleted.
    MemoResult Delete(std::int32_t id) const;
    // Every entry's header in file order, deleted ones included, without reading the
    // stored bytes. On a damaged store (kFailed) `entries` holds those before the damage.
    MemoResult List(std::vector<TMemoEntry>& entries) const;
    // The entries that can be read from the start and where they end; kNotThere when
    // there is no store.
    MemoResult Measure(MemoExtent& extent) const;
    // Cuts off what follows the entries that can be read from the start; `extent` as it
    // was before.
    MemoResult CutAfterWholeEntries(MemoExtent& extent) const;

  private:
    std::string path_;
};

}  // namespace vkm::dbf
