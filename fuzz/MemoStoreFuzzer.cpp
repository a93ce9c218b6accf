// Arbitrary bytes as a table's memo store: files extracted and deleted by Id, one stored
// and extracted again. The first four bytes are the Id looked up. Any read or write
// outside a buffer, or a walk that does not end, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzScratch.h"
#include "dbf/TqdDBF.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vkm::dbf::SetDefaultReporters([](const std::string&) {}, [](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    vkm::fuzz::InputFiles files;
    std::int32_t id = 0;
    std::memcpy(&id, data, sizeof id);
    files.Write(vkm::fuzz::ScratchPath("t.DBT"), data + 4, size - 4);
    const std::string note = vkm::fuzz::ScratchPath("note.txt");
    files.Write(note, data, size < 64 ? size : 64);

    vkm::dbf::TqdDBF table;
    table.SetFileName(vkm::fuzz::ScratchPath("t.dbf"));
    for (int round = 0; round < 2; ++round) {
        std::string name = vkm::fuzz::ScratchPath("out.bin");
        table.ExtractMemoFile(id, name);
        table.DeleteMemoFile(id);
    }
    table.StoreMemoFile(id, note);
    std::string name = vkm::fuzz::ScratchPath("again");
    table.ExtractMemoFile(id, name, 40);
    return 0;
}
