#pragma once
// Runs the table tool in-process, as its command line would.
#include <sstream>
#include <string>
#include <vector>

#include "Tool.h"

namespace vkm::dbf::testing {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

inline Outcome RunTool(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = dbftool::Run(args, in, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace vkm::dbf::testing
