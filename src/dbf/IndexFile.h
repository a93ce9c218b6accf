#pragma once
// One index file: entries of a record number and a full-width key (IndexLayout.h).
// The file is outside input: a size that is not a multiple of the entry or a record
// number outside the table makes it damaged, and nothing of it is used. A rewrite goes
// to a temporary beside the file and is put in place only when complete.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbf/IndexList.h"

namespace vkm::dbf {

class IndexFile {
  public:
    // `path` in UTF-8; `keyLength` the field's length; record numbers from 0 up to
    // `recordCount` - 1 are valid, and a file of more entries than that is damaged.
    IndexFile(std::string path, std::size_t keyLength, std::int32_t recordCount);

    const std::string& Path() const { return path_; }
    bool Exists() const;
    // Every entry in file order; nullopt when the file cannot be read or is damaged.
    std::optional<std::vector<IndexEntry>> ReadAll() const;
    // The file holds exactly `entries`; false (and the old file as it was, no temporary
    // left) when the temporary cannot be written or put in place.
    bool Replace(const std::vector<IndexEntry>& entries) const;
    // The same for the bytes `produce` hands to the sink it gets, in order (whole entries,
    // as IndexList::WriteFile makes them); false also when `produce` returns false.
    bool ReplaceFrom(const std::function<bool(const ByteSink&)>& produce) const;

  private:
    std::string path_;
    std::size_t keyLength_;
    std::int32_t recordCount_;
};

}  // namespace vkm::dbf
