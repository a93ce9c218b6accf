// Many new records under one hold of the table (one writer's turn, the lock flag set
// once): records in large writes, the header once.
#include <algorithm>
#include <string>
#include <string_view>

#include "dbf/DbfLayout.h"
#include "dbf/GatheredKeys.h"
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
    gatheredKeys_.reset();  // keys are gathered from records given whole only
    if (KeepsIndexes()) return false;
    return AppendRun(Count, [&](std::int64_t& at, bool& touched) {
        return WriteFilledRecords(at, Count, FillRecord, touched);
    });
}

bool TqdDBF::AppendRecordBytes(std::string_view Records) {
    const std::size_t length = recordBuffer_.size();
    if (KeepsIndexes() || !AppendWholeRecords(Records)) return false;
    const auto first = RecordCount() - static_cast<std::int32_t>(Records.size() / length);
    if (gatheredKeys_) gatheredKeys_->Add(Records, length, first);
    return true;
}

bool TqdDBF::AppendWholeRecords(std::string_view Records) {
    const std::size_t length = recordBuffer_.size();
    if (!CanWrite() || length == 0) return false;
    if (Records.size() % length != 0 || Records.size() / length > INT32_MAX) {
        ReportError(kCannotAdd);
        return false;
    }
    return AppendRun(static_cast<std::int32_t>(Records.size() / length),
                     [&](std::int64_t& at, bool& touched) {
                         touched = true;
                         if (!tableFile_->WriteAt(at, Records.data(), Records.size()) ||
                             !tableFile_->WriteAt(at + static_cast<std::int64_t>(Records.size()),
                                                  &layout::kEndOfFile, 1)) {
                             ReportError(kCannotAdd);
                             return false;
                         }
                         at += static_cast<std::int64_t>(Records.size()) + 1;
                         return true;
                     });
}

bool TqdDBF::AppendRun(std::int32_t Count, const RecordWriter& writeRecords) {
    if (!CanWrite() || Count < 0) return false;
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
        added = WriteNewRecords(end, first, Count, writeRecords, touched);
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
                             const RecordWriter& writeRecords, bool& touched) {
    const auto size = tableFile_->Size();
    if (!size || end > *size) {  // the file holds fewer records than it counts
        ReportError(kCannotAdd);
        return false;
    }
    std::int64_t at = end;
    if (!writeRecords(at, touched)) return false;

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

// Records filled in the record buffer one by one, gathered into large writes; the end
// mark goes with the last of them.
bool TqdDBF::WriteFilledRecords(std::int64_t& at, std::int32_t Count,
                                const std::function<bool(std::int32_t)>& FillRecord,
                                bool& touched) {
    std::string block;
    block.reserve(std::min(static_cast<std::size_t>(Count) * recordBuffer_.size(), kWriteBlock) +
                  recordBuffer_.size() + 1);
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
    return writeBlock();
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
