// Damaged tables for vkm-dbf check and repair: the input is a table file, and after the
// line "IDX" the bytes of every index file its fields name. The table is checked,
// repaired, and checked again. Any read or write outside a buffer, or a repair that
// exits 0 and leaves a table check does not pass, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzScratch.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace {

constexpr std::string_view kIndexMark = "\nIDX\n";

// Writes `index` as each index file the table at `path` names in its own folder.
void WriteIndexes(vkm::fuzz::InputFiles& files, const std::string& path, const std::string& index) {
    vkm::dbf::TqdDBF table;
    table.SetOpenMode(vkm::dbf::TOpenMode::dbfReadOnlyFile);
    table.SetFileName(path);
    if (!table.Open()) return;
    for (int i = 1; i <= table.FieldCount(); ++i) {
        const std::string name = table.FieldDef(i).IndexFileName();
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
            name == "..")
            continue;
        files.Write(vkm::fuzz::ScratchPath(name),
                    reinterpret_cast<const std::uint8_t*>(index.data()), index.size());
    }
}

int Run(const std::string& command, const std::string& path) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    return vkm::dbftool::Run({command, path}, in, out, err);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vkm::dbf::SetDefaultReporters([](const std::string&) {}, [](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vkm::fuzz::InputFiles files;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(kIndexMark);
    const std::string table = input.substr(0, mark);
    const std::string path = vkm::fuzz::ScratchPath("t.dbf");
    files.Write(path, reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
    if (mark != std::string::npos)
        WriteIndexes(files, path, input.substr(mark + kIndexMark.size()));
    Run("check", path);
    const int repaired = Run("repair", path);
    if (Run("check", path) != 0 && repaired == 0) std::abort();
    return 0;
}
