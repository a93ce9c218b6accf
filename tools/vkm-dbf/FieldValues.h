#pragma once
// What a value must look like to go into a field: it fits, and a date or a number reads
// as one, so that other readers of the table take it as meant.
#include <string>
#include <string_view>

#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

// Why `value` (the table's bytes) cannot be stored in `field`; empty when it can.
// Blanks around a date or number are allowed, and a blank value stands for none.
std::string ValueProblem(const dbf::FieldDescriptor& field, std::string_view value);

}  // namespace vkm::dbftool
