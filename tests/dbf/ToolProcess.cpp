#include "ToolProcess.h"

#include <cstdlib>

#include "TableFixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace vkm::dbf::testing {

#ifdef _WIN32

// Beside the test program: the build puts every executable in one folder.
std::filesystem::path ToolExecutable() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / "vkm-dbf.exe";
}

std::string ShellQuoted(const std::filesystem::path& path) {
    return "\"" + Utf8(path) + "\"";
}

namespace {

// cmd /c drops the first and the last quote of a line that starts with one: one more pair
// around the whole line keeps the quotes of the words.
std::wstring CommandLine(const std::string& command) {
    const std::string line = "\"" + command + "\"";
    std::wstring wide(line.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

}  // namespace

int RunShell(const std::string& command) {
    return _wsystem(CommandLine(command).c_str());
}

PipedRun::PipedRun(const std::string& command)
    : pipe_(_wpopen(CommandLine(command).c_str(), L"wb")) {}

int PipedRun::Finish() {
    if (!pipe_) return -1;
    const int code = _pclose(pipe_);
    pipe_ = nullptr;
    return code;
}

#else

std::filesystem::path ToolExecutable() {
    return VKM_DBF_TOOL;
}

std::string ShellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : Utf8(path)) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

int ExitCode(int status) {
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunShell(const std::string& command) {
    return ExitCode(std::system(command.c_str()));
}

PipedRun::PipedRun(const std::string& command) : pipe_(popen(command.c_str(), "w")) {}

int PipedRun::Finish() {
    if (!pipe_) return -1;
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    return ExitCode(status);
}

#endif

PipedRun::~PipedRun() {
    Finish();
}

void PipedRun::Write(const std::string& bytes) {
    if (pipe_) std::fwrite(bytes.data(), 1, bytes.size(), pipe_);
}

}  // namespace vkm::dbf::testing
