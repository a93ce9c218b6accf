#pragma once
// Which index files a table may write (IndexFileRefusals in TqdDBF.h for its fields' own).
#include <string>

namespace vkm::dbf {

// Why the index file at IdxPath, given by its path, may not be written for the table
// TableName, as the report to give: it is the table or its file store, or it is named as
// a table or a file store. Empty where it may.
std::string IndexPathRefusal(const std::string& IdxPath, const std::string& TableName);

}  // namespace vkm::dbf
