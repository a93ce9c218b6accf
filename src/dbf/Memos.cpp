// The memo store beside the table: FileName with the extension ".DBT". No open table
// is needed.
#include <filesystem>
#include <memory>
#include <optional>

#include "dbf/MemoLayout.h"
#include "dbf/MemoStore.h"
#include "dbf/TqdDBF.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {
namespace {

constexpr const char* kMemoError = "Error of memo opening";

// Only the last extension is replaced, so "a.b.dbf" keeps its "a.b"; a name without one gets the
// store's extension added.
std::string MemoStorePath(const std::string& tableName) {
    std::filesystem::path path = PathFromUtf8(tableName);
    path.replace_extension(memolayout::kExtension);
    return Utf8FromPath(path);
}

}  // namespace

bool TqdDBF::StoreMemoFile(std::int32_t Id, const std::string& SrcFileName) {
    // The table's writers take turns at its store too.
    const WriterTurn turn(*this);
    // A refused turn returns false without an error reported here. The turn is held until the
    // method returns, so it covers the update of memoEnd_ too.
    if (!turn.MayWrite()) return false;
    // Read on from where this object's last store left the store, not from its start.
    std::optional<MemoStoreEnd> known;
    if (memoEnd_) known = *memoEnd_;
    const MemoResult result = MemoStore(MemoStorePath(fileName_)).Store(Id, SrcFileName, known);
    // Store may have cleared `known`; dropping memoEnd_ then makes the next store read from the
    // start.
    memoEnd_ = known ? std::make_unique<MemoStoreEnd>(*known) : nullptr;
    // A missing source file also returns false, but without a reported error.
    if (result == MemoResult::kFailed) ReportError(kMemoError);
    return result == MemoResult::kDone;
}

bool TqdDBF::ExtractMemoFile(std::int32_t Id, std::string& DstFileName, std::size_t Capacity) {
    const MemoResult result =
        MemoStore(MemoStorePath(fileName_)).Extract(Id, DstFileName, Capacity);
    // Takes no writer's turn, since it only reads the store. An absent entry gives false with no
    // error.
    if (result == MemoResult::kFailed) ReportError(kMemoError);
    return result == MemoResult::kDone;
}

bool TqdDBF::DeleteMemoFile(std::int32_t Id) {
    const WriterTurn turn(*this);
    if (!turn.MayWrite()) return false;
    const MemoResult result = MemoStore(MemoStorePath(fileName_)).Delete(Id);
    if (result == MemoResult::kFailed) ReportError(kMemoError);
    return result == MemoResult::kDone;
}

std::string TqdDBF::MemoStoreFileName() const {
    return MemoStorePath(fileName_);
}

bool TqdDBF::MeasureMemoStore(MemoExtent& Extent) {
    const MemoResult result = MemoStore(MemoStorePath(fileName_)).Measure(Extent);
    // A missing store counts as measured: the method returns true with `present` false. A failed
    // measurement sets `present` true but returns false.
    Extent.present = result != MemoResult::kNotThere;
    return result != MemoResult::kFailed;
}

bool TqdDBF::RepairMemoStore(MemoExtent& Extent) {
    const WriterTurn turn(*this);
    // Without a turn the store is not touched. Unlike in StoreMemoFile, a refused turn is reported
    // as a memo error here, as is any result other than kDone.
    const bool cut =
        turn.MayWrite() &&
        MemoStore(MemoStorePath(fileName_)).CutAfterWholeEntries(Extent) == MemoResult::kDone;
    if (!cut) ReportError(kMemoError);
    return cut;
}

bool TqdDBF::ListMemoFiles(std::vector<TMemoEntry>& Entries) {
    const MemoResult result = MemoStore(MemoStorePath(fileName_)).List(Entries);
    // On a damaged store Entries still holds what was listed before the damage, although the
    // method returns false.
    if (result == MemoResult::kFailed) ReportError(kMemoError);
    return result == MemoResult::kDone;
}

}  // namespace vkm::dbf
