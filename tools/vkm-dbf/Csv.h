#pragma once
// Comma-separated values with the usual quoting: a field holding a comma, a quote or a
// line break is put in quotes, quotes inside doubled.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkm::dbftool {

using CsvRow = std::vector<std::string>;

// One line, ended by "\n".
std::string CsvLine(const CsvRow& fields);

// All rows of `text` (LF or CRLF line ends, a leading UTF-8 byte order mark skipped,
// empty lines skipped); nullopt when a quoted field is not closed. `error` says where.
std::optional<std::vector<CsvRow>> ParseCsv(std::string_view text, std::string& error);

}  // namespace vkm::dbftool
