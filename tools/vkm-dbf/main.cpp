// vkm-dbf: the table tool. See Tool.h for the commands.
#include <iostream>
#include <string>
#include <vector>

#include "Tool.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "dbf/TqdDBF.h"

// Arguments come in UTF-16 and go on in UTF-8, so any path can be named. The data streams
// are binary, as elsewhere: in text mode the input would end at the first Ctrl-Z byte
// (records lost, yet success) and line breaks inside values would change on the way.
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vkm::dbf::Utf8FromPath(argv[i]));
    return vkm::dbftool::Run(args, std::cin, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vkm::dbftool::Run(args, std::cin, std::cout, std::cerr);
}
#endif
