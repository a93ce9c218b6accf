#pragma once
// Which index files a table may write (IndexFileRefusals in TqdDBF.h for its fields' own).
#include <string>

namespace vkm::dbf {

// Why the index file at IdxPath, given by its path, may not be written for the table
// TableName, as the report to give: it is the table or its file store, or it is named as
// a table or a file store. Empty where it may.
std::string IndexPathRefusal(const std::string& IdxPath, const std::string& TableName);

// An index file name taken from a descriptor names a file in the table's folder, never
// one elsewhere: a damaged or hostile table cannot make us write outside that folder.
bool NamesAFileInTheFolder(const std::string& name);

// The report of an index file that cannot be read or written.
std::string CannotOpen(const std::string& name);

}  // namespace vkm::dbf
