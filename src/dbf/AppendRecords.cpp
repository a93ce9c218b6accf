// Many new records under one hold of the table (one writer's turn, the lock flag set
// once): records in large writes, the header once.
#include <algorithm>
#include <string>

#include "dbf/DbfLayout.h"
#include "dbf/TableFile.h"
#include "dbf/TqdDBF.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {
namespace {

constexpr const char* kCannotAdd = "Cannot add new item";
// Records gather to about this many bytes before they are written.
constexpr std::size_t kWriteBlock = 256 * 1024;

}  // namespace

bool TqdDBF::KeepsIndexes() const {
    if (!storeByIndex_) return false;
    for (int i = 1; i <= fieldCount_; ++i)
        if (FieldDef(i).HasIndex()) return true;
    return false;
}

bool TqdDBF::AppendRecords(std::int32_t Count,
                           const std::function<bool(std::int32_t)>& FillRecord) {
    if (!CanWrite() || Count < 0 || KeepsIndexes()) return false;
    const WriterTurn turn(*this, WriterTurn::Replaced::kFollow);
    if (!turn.MayWrite()) return false;
    const auto onFile = HeaderOnFile();
    if (!onFile || onFile->LockFlag()) return false;
    const std::int32_t first = onFile->RecordCount();
    if (first < 0 || Count > INT32_MAX - first) {
        ReportError(kCannotAdd);
        return false;
    }
    if (Count == 0) return true;
    if (!SetLockFlag()) return false;
    const std::int64_t end = header_.RecordOffset(first);
    bool touched = false;  // bytes past the counted records were written
    bool added = false;
    try {
        added = WriteNewRecords(end, first, Count, FillRecord, touched);
    } catch (...) {
        AbandonNewRecords(end, touched);
        throw;
    }
    if (!added) AbandonNewRecords(end, touched);
    return added;
}

// The records go after the `first` counted ones, from `end`, then the end mark; only
// then the header, with the new count, today's date and the lock flag cleared.
bool TqdDBF::WriteNewRecords(std::int64_t end, std::int32_t first, std::int32_t Count,
                             const std::function<bool(std::int32_t)>& FillRecord, bool& touched) {
    const auto size = tableFile_->Size();
    if (!size || end > *size) {  // the file holds fewer records than it counts
        ReportError(kCannotAdd);
        return false;
    }
    std::string block;
    block.reserve(std::min(static_cast<std::size_t>(Count) * recordBuffer_.size(), kWriteBlock) +
                  recordBuffer_.size() + 1);
    std::int64_t at = end;
    const auto writeBlock = [&] {
        touched = true;
        if (!tableFile_->WriteAt(at, block.data(), block.size())) {
            ReportError(kCannotAdd);
            return false;
        }
        at += static_cast<std::int64_t>(block.size());
        block.clear();
        return true;
    };
    for (std::int32_t r = 0; r < Count; ++r) {
        if (!FillRecord(r)) return false;
        recordBuffer_[0] = layout::kValidRecord;
        block += recordBuffer_;
        if (block.size() >= kWriteBlock && !writeBlock()) return false;
    }
    block += static_cast<char>(layout::kEndOfFile);
    if (!writeBlock()) return false;

    TableHeader header = header_;
    header.SetRecordCount(first + Count);
    header.SetDate(Today());
    header.bytes[layout::kLockFlag] = 0;
    if (!tableFile_->WriteAt(0, header.bytes.data(), layout::kHeaderSize)) {
        ReportError(kCannotAdd);
        return false;
    }
    header_ = header;
    knownFileSize_ = std::max(knownFileSize_, at);
    currentRec_ = first + Count - 1;
    return true;
}

// Nothing was added and the count was never raised. Where records were written past
// the counted ones, the file is cut back to them and their end mark; the lock flag is
// cleared.
void TqdDBF::AbandonNewRecords(std::int64_t end, bool touched) {
    if (touched &&
        (!tableFile_->Truncate(end) || !tableFile_->WriteAt(end, &layout::kEndOfFile, 1)))
        ReportError("Cannot cut the table back to its records");
    ClearLockFlag();
}

}  // namespace vkm::dbf
