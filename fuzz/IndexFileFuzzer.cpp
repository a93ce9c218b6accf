// Arbitrary bytes as the index file of a small table: searched, refiled by a Post,
// cleaned by a Delete, then rebuilt. The first byte picks the index's Req and Sort.
// Any read or write outside a buffer stops the run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzScratch.h"
#include "dbf/TqdDBF.h"

namespace {

using namespace vkm::dbf;

// The table's bytes for the Req and Sort `choice` picks, made once: the same for every input.
const std::string& TableBytes(std::uint8_t choice) {
    static std::array<std::optional<std::string>, 6> made;
    const auto req = static_cast<TFieldReq>(choice & 1);
    const auto sort = static_cast<TSortByIndex>((choice >> 1) % 3);
    auto& bytes = made[static_cast<std::size_t>((choice & 1) + 2 * ((choice >> 1) % 3))];
    if (bytes) return *bytes;
    vkm::fuzz::InputFiles files;
    const std::string path = vkm::fuzz::ScratchPath("t.dbf");
    TqdDBF table;
    table.DefineField(1, "K", 'C', 6, 0, "K", req, sort);
    table.DefineField(2, "V", 'N', 3, 0, "", TFieldReq::dbfDuplicates, TSortByIndex::dbfAscending);
    table.CreateTable(path, 9, 2);
    table.SetFileName(path);
    table.Open();
    for (const char* key : {"delta", "Alpha", "charlie", "bravo", "alpha"}) {
        table.SetField("K", key);
        table.SetField("V", "1");
        table.Append();
    }
    table.Close();
    bytes = files.Read(path);
    return *bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDefaultReporters([](const std::string&) {}, [](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string& made = TableBytes(data[0]);
    vkm::fuzz::InputFiles files;
    const std::string path = vkm::fuzz::ScratchPath("t.dbf");
    files.Write(path, made);
    files.Write(vkm::fuzz::ScratchPath("K.IDX"), data + 1, size - 1);

    TqdDBF table;
    table.SetFileName(path);
    if (!table.Open()) return 0;
    int offered = 0;
    table.OnQuery = [&](TqdDBF&, const std::string&, const std::string&, const std::string&,
                        bool& accept, bool& cancel) {
        accept = offered % 2 == 0;
        cancel = ++offered > 64;
    };
    table.OnFound = [](TqdDBF& sender) { (void)sender.GetField("K"); };
    table.OnAltSort = [](TqdDBF&, TStringList& items) {
        if (items.size() > 1) std::swap(items.front(), items.back());
    };
    table.SearchByKey("K.IDX", "k");
    table.SetStoreByIndex(true);
    table.GoToRecord(2);
    table.SetField("K", "echo");
    table.Post(2);
    table.GoToRecord(1);
    table.Delete(1);
    table.Reindex();
    table.SearchByKey("K.IDX", "K");
    table.Close();
    return 0;
}
