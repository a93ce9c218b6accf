/*
 * Feeds each run of appended records to every indexed field's list, and hands a list out only
 * while the runs have joined up from record 0 without a gap.
 */
#include "dbf/GatheredKeys.h"

namespace vkm::dbf {

void GatheredKeys::Add(std::string_view records, std::size_t recordLength, std::int32_t first) {
    if (!whole_) return;
    // After 3 gathered records only a run numbered from 3 fits.
    if (first != count_) {
        whole_ = false;
        fields_.clear();  // their memory is not needed any more
        return;
    }
    for (Field& field : fields_)
        field.list.AddRecords(records, recordLength, field.offset, first,
                              [&field](std::int32_t recNo) { field.refused.push_back(recNo); });
    count_ += static_cast<std::int32_t>(records.size() / recordLength);
}

GatheredKeys::Field* GatheredKeys::Covering(int posit, std::int32_t records) {
    if (!whole_ || records != count_) return nullptr;
    for (Field& field : fields_)
        if (field.posit == posit) return &field;
    return nullptr;
}

}  // namespace vkm::dbf
