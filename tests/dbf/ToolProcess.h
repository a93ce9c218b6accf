#pragma once
// The vkm-dbf program of this build, started through the system's command shell (sh, or
// cmd on Windows).
#include <filesystem>
#include <string>

namespace vkm::dbf::testing {

std::filesystem::path ToolExecutable();
// `path` as one word of a shell command.
std::string ShellQuoted(const std::filesystem::path& path);
// Runs `command` (UTF-8) through the shell and returns its exit code (-1 when killed).
int RunShell(const std::string& command);

}  // namespace vkm::dbf::testing
