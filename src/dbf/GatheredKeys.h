#pragma once
// The keys of a table's indexes, gathered from its records as they are appended from the
// first one on, so that the index files can be written without reading the table back.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "dbf/IndexList.h"

namespace vkm::dbf {

class GatheredKeys {
  public:
    // One indexed field: where its key starts in a record, its keys so far, and the
    // records a unique index left out, in record order.
    struct Field {
        int posit;
        std::size_t offset;
        IndexList list;
        std::vector<std::int32_t> refused;
    };

    explicit GatheredKeys(std::vector<Field> fields) : fields_(std::move(fields)) {}

    // Records as the file holds them, numbered from `first`. Records that do not follow
    // those gathered leave a gap nothing can fill: the keys are then given up.
    void Add(std::string_view records, std::size_t recordLength, std::int32_t first);
    // The keys of field `posit` when they cover exactly `records` records; else nullptr.
    Field* Covering(int posit, std::int32_t records);

  private:
    std::vector<Field> fields_;
    std::int32_t count_ = 0;
    bool whole_ = true;
};

}  // namespace vkm::dbf
