#pragma once
// The options of the vkm-sim command.
#include <string>
#include <vector>

#include "sim/LoggerConfig.h"

namespace vkm::sim {

struct CommandLine {
    LoggerConfig config = DemoLogger();
    std::string linkPath;     // a symbolic link to the port, made at start and removed at exit
    std::string receivedLog;  // a file that gets every byte received, as it comes
    bool help = false;
};

// Throws std::invalid_argument naming the option at fault.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
const char* Usage();

}  // namespace vkm::sim
