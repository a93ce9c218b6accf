/*
 * Both functions compare the bytes taken up by whole entries with the size of the store; a
 * difference is damage. LookAtMemoStore only describes it, while RepairMemoStore measures afresh,
 * keeps a copy and then cuts.
 */
#include "MemoStoreCheck.h"

#include <ostream>

#include "ScratchFile.h"

namespace vkm::dbftool {
namespace {

std::string Bytes(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string AfterEntries(std::int32_t entries) {
    return entries == 0 ? "from its start" : "after entry " + std::to_string(entries);
}

}  // namespace

MemoStoreState LookAtMemoStore(dbf::TqdDBF& table) {
    dbf::MemoExtent extent;
    if (!table.MeasureMemoStore(extent)) return {true, "it cannot be read", 0};
    if (!extent.present) return {};
    if (extent.wholeBytes == extent.size) return {true, "", extent.entries};
    // With size 1000, 900 whole bytes and 3 entries this reads "the 100 bytes after entry 3 are no
    // whole entry".
    return {true,
            "the " + Bytes(extent.size - extent.wholeBytes) + " " + AfterEntries(extent.entries) +
                " are no whole entry",
            extent.entries};
}

void RepairMemoStore(dbf::TqdDBF& table, std::ostream& out, Reports& reports) {
    dbf::MemoExtent extent;
    if (!table.MeasureMemoStore(extent) || extent.wholeBytes == extent.size) return;
    const std::string store = table.MemoStoreFileName();
    std::string kept;
    std::string error;
    // The copy must succeed before anything is cut, since the cut bytes survive only there; on
    // failure the store is left untouched.
    if (!KeepCopy(store, kept, error)) {
        reports.Error("cannot keep a copy of the memo store, so it was not changed: " + error);
        return;
    }
    out << "the old memo store is kept as " << kept << '\n';
    if (!table.RepairMemoStore(extent)) return;
    out << "memo store: " << extent.entries << " entries kept; the "
        << Bytes(extent.size - extent.wholeBytes) << " " << AfterEntries(extent.entries)
        << " could not be read as entries and were cut off\n";
}

}  // namespace vkm::dbftool
