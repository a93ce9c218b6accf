#pragma once
// vkm-dbf: look into a table and build one from CSV.
//   vkm-dbf info FILE                          header and fields
//   vkm-dbf dump FILE                          records as CSV (UTF-8)
//   vkm-dbf create FILE NAME:TYPE:LEN[:DEC]... records from CSV on standard input
#include <iosfwd>
#include <string>
#include <vector>

namespace vkm::dbftool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file could not be read or written, or input refused
inline constexpr int kExitUsage = 2;   // bad arguments

// `args` without the program name; paths in UTF-8.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace vkm::dbftool
