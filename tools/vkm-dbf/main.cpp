// vkm-dbf: the table tool. See Tool.h for the commands.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Tool.h"

#ifdef _WIN32
// Arguments come in UTF-16 and go on in UTF-8, so any path can be named.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::u8string arg = std::filesystem::path(argv[i]).u8string();
        args.emplace_back(arg.begin(), arg.end());
    }
    return vkm::dbftool::Run(args, std::cin, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vkm::dbftool::Run(args, std::cin, std::cout, std::cerr);
}
#endif
