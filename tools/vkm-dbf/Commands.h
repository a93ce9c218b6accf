#pragma once
// The three commands; each returns the exit code.
#include <iosfwd>
#include <string>
#include <vector>

namespace vkm::dbftool {

int Info(const std::string& file, std::ostream& out, std::ostream& err);
int Dump(const std::string& file, std::ostream& out, std::ostream& err);
int Create(const std::string& file, const std::vector<std::string>& fieldDefinitions,
           std::istream& in, std::ostream& err);

}  // namespace vkm::dbftool
