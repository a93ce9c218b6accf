// Opens arbitrary bytes as a table and walks every record and field, then writes to it
// once each way and closes it. Any read or write outside a buffer stops the run.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "dbf/TqdDBF.h"

namespace {

const std::filesystem::path& TablePath() {
    static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                              ("vkm-dbf-fuzz-" + std::to_string(getpid()) + ".dbf");
    return path;
}

// Records the file can hold, plus two past its end; a hostile count may claim billions.
std::int32_t RecordsToWalk(const vkm::dbf::TqdDBF& table, std::size_t fileSize) {
    const std::size_t recordLength = std::max<std::size_t>(table.Header().RecordLength(), 1);
    const std::size_t held = fileSize / recordLength + 2;
    return static_cast<std::int32_t>(
        std::min<std::size_t>(held, static_cast<std::size_t>(std::max(table.RecordCount(), 0))));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vkm::dbf::SetDefaultReporters([](const std::string&) {}, [](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer ends without running exit handlers: the scratch table goes after every input.
    struct Scratch {
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove(TablePath(), ignored);
        }
    } scratch;
    {
        std::ofstream file(TablePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vkm::dbf::TqdDBF table;
    table.SetFileName(TablePath().string());
    if (!table.Open()) return 0;

    const std::int32_t records = RecordsToWalk(table, size);
    std::string value;
    for (std::int32_t recNo = 0; recNo < records; ++recNo) {
        table.GoToRecord(recNo);
        (void)table.CurrentRecDeleted();
        for (int i = 1; i <= table.FieldCount(); ++i) {
            table.GetFieldRaw(table.FieldDef(i).Name(), value);
            table.GetField(table.FieldDef(i).Name(), value);
        }
    }
    table.First();
    table.Next();
    for (int i = 1; i <= table.FieldCount(); ++i)
        table.SetField(table.FieldDef(i).Name(), std::string(300, 'x'));
    table.Post(table.CurrentRec());
    table.Append();
    table.Delete(0);
    table.Close();
    return 0;
}
