// Arbitrary bytes as the index file of a small table: searched, refiled by a Post,
// cleaned by a Delete, then rebuilt. The first byte picks the index's Req and Sort.
// Any read or write outside a buffer stops the run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "dbf/TqdDBF.h"

namespace {

using namespace vkm::dbf;

void MakeTable(const std::string& path, std::uint8_t choice) {
    TqdDBF table;
    table.DefineField(1, "K", 'C', 6, 0, "K", static_cast<TFieldReq>(choice & 1),
                      static_cast<TSortByIndex>((choice >> 1) % 3));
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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDefaultReporters([](const std::string&) {}, [](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    vkm::fuzz::InputFiles files;
    const std::string path = vkm::fuzz::ScratchPath("t.dbf");
    MakeTable(path, data[0]);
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
