#pragma once
// vkm-dbf: look into a table, build one from CSV, and mend one (see the usage text in
// Run.cpp for every command and option).
//   vkm-dbf info FILE                          header, fields and the state of the file
//   vkm-dbf dump FILE                          records as CSV (UTF-8), values as stored
//   vkm-dbf create FILE NAME:TYPE:LEN[:DEC]... records from CSV on standard input
//   vkm-dbf append | delete | undelete | pack | unlock ...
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
