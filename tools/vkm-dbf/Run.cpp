#include <ostream>

#include "Commands.h"
#include "Tool.h"

namespace vkm::dbftool {
namespace {

constexpr const char* kUsage =
    "usage: vkm-dbf info FILE\n"
    "       vkm-dbf dump FILE\n"
    "       vkm-dbf create FILE NAME:TYPE:LEN[:DEC]... < rows.csv\n"
    "TYPE is one of C D F L M N T; dump prints CSV in UTF-8, create reads it.\n";

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    const std::string command = args.empty() ? "" : args[0];
    if ((command == "info" || command == "dump") && args.size() == 2)
        return command == "info" ? Info(args[1], out, err) : Dump(args[1], out, err);
    if (command == "create" && args.size() >= 3)
        return Create(args[1], {args.begin() + 2, args.end()}, in, err);
    if (command == "help" || command == "--help" || command == "-h") {
        out << kUsage;
        return kExitOk;
    }
    err << kUsage;
    return kExitUsage;
}

}  // namespace vkm::dbftool
