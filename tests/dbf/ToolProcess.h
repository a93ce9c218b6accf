#pragma once
// The vkm-dbf program of this build, started through the system's command shell (sh, or
// cmd on Windows).
#include <cstdio>
#include <filesystem>
#include <string>

namespace vkm::dbf::testing {

std::filesystem::path ToolExecutable();
// `path` as one word of a shell command.
std::string ShellQuoted(const std::filesystem::path& path);
// Runs `command` (UTF-8) through the shell and returns its exit code (-1 when killed).
int RunShell(const std::string& command);

// `command` started through the shell, reading its standard input from this object.
class PipedRun {
  public:
    explicit PipedRun(const std::string& command);
    ~PipedRun();
    PipedRun(const PipedRun&) = delete;
    PipedRun& operator=(const PipedRun&) = delete;
    bool Started() const { return pipe_ != nullptr; }
    // Writes to the command's standard input.
    void Write(const std::string& bytes);
    // Ends its input, waits for it and returns its exit code (-1 when it did not run).
    int Finish();

  private:
    std::FILE* pipe_ = nullptr;
};

}  // namespace vkm::dbf::testing
