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

int RunShell(const std::string& command) {
    // cmd /c drops the first and the last quote of a line that starts with one: one
    // more pair around the whole line keeps the quotes of the words.
    const std::string line = "\"" + command + "\"";
    std::wstring wide(line.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return _wsystem(wide.c_str());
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

int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace vkm::dbf::testing
