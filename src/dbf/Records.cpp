// Record access: the record buffer, moving by record number, and the record writes,
// each in a writer's turn and holding the header's lock flag for its time.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>

#include "dbf/DbfLayout.h"
#include "dbf/GatheredKeys.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {
template <typename Body>
auto TqdDBF::WhileLocked(Body body) {
    const bool locked = SetLockFlag();
    try {
        auto result = body();
        if (locked) ClearLockFlag();
        return result;
    } catch (...) {
        if (locked) ClearLockFlag();
        throw;
    }
}

void TqdDBF::GoToRecord(std::int32_t RecNo) {
    LoadRecord(RecNo);
}

bool TqdDBF::LoadRecord(std::int32_t RecNo) {
    if (!fileIsExist_ || !fileIsOpen_) return false;
    currentRec_ = RecNo;
    if (RecNo < 0) return false;
    const std::int64_t position = header_.RecordOffset(RecNo);
    // Past the end nothing is read; at the end only the bytes that are there.
    const std::size_t got =
        tableFile_->ReadAt(position, recordBuffer_.data(), recordBuffer_.size());
    if (got != recordBuffer_.size()) return false;
    if (OnLoaded) OnLoaded(*this);
    return true;
}

// Hands the whole records from First on to `take` in blocks of about 1 MB: the block's
// bytes, how many records it holds, and the number of its first; stops when `take` returns
// false or after the last whole record the file holds of those the header counts.
template <typename Take>
void TqdDBF::ReadRecordBlocks(std::int32_t First, Take take) {
    constexpr std::size_t kBlockBytes = 1 << 20;
    const std::size_t length = recordBuffer_.size();
    if (!fileIsExist_ || !fileIsOpen_ || First < 0 || length == 0) return;
    // No larger than the records there are to read, nor than the file holds: a small
    // table, or a count a damaged header inflates, reads small.
    std::int64_t toRead = std::max<std::int64_t>(std::int64_t{RecordCount()} - First, 1);
    if (const auto size = tableFile_->Size())
        toRead = std::clamp<std::int64_t>(
            (*size - header_.RecordOffset(First)) / static_cast<std::int64_t>(length), 1, toRead);
    const auto perBlock = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(std::max<std::size_t>(kBlockBytes / length, 1)), toRead));
    std::string block(perBlock * length, '\0');
    for (std::int32_t recNo = First; recNo < RecordCount();) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(perBlock), RecordCount() - recNo));
        const std::size_t got =
            tableFile_->ReadAt(header_.RecordOffset(recNo), block.data(), want * length) / length;
        if (got == 0 || !take(std::string_view(block.data(), got * length), got, recNo)) return;
        if (got < want) return;
        recNo += static_cast<std::int32_t>(got);
    }
}

void TqdDBF::ScanRecordBlocks(std::int32_t First, const BlockTake& take) {
    ReadRecordBlocks(First, take);
}

std::int32_t TqdDBF::ScanRecords(std::int32_t First,
                                 const std::function<bool(std::int32_t RecNo)>& Visit) {
    std::int32_t loaded = 0;
    const std::size_t length = recordBuffer_.size();
    ReadRecordBlocks(First, [&](std::string_view block, std::size_t count, std::int32_t first) {
        for (std::size_t k = 0; k < count; ++k) {
            recordBuffer_.assign(block.substr(k * length, length));
            currentRec_ = first + static_cast<std::int32_t>(k);
            ++loaded;
            if (OnLoaded) OnLoaded(*this);
            if (!Visit(currentRec_)) return false;
        }
        return true;
    });
    return loaded;
}

std::int32_t TqdDBF::DeletedRecordCount() {
    std::int32_t deleted = 0;
    std::int64_t read = 0;
    const std::size_t length = recordBuffer_.size();
    ReadRecordBlocks(0, [&](std::string_view block, std::size_t count, std::int32_t) {
        for (std::size_t k = 0; k < count; ++k)
            deleted += block[k * length] == layout::kDeletedRecord ? 1 : 0;
        read += static_cast<std::int64_t>(count);
        return true;
    });
    // A read that failed part way gives no count.
    return read < std::min<std::int64_t>(RecordsHeld(), RecordCount()) ? -1 : deleted;
}

bool TqdDBF::MarkedDeletedOnFile(std::int32_t RecNo) {
    std::uint8_t mark = 0;
    return RecNo >= 0 && tableFile_->ReadAt(header_.RecordOffset(RecNo), &mark, 1) == 1 &&
           mark == layout::kDeletedRecord;
}

void TqdDBF::First() {
    if (!fileIsExist_ || !fileIsOpen_) return;
    GoToRecord(0);
    if (OnNavigate) OnNavigate(*this, 0);
}

void TqdDBF::Next() {
    if (!fileIsExist_ || !fileIsOpen_ || currentRec_ == INT32_MAX) return;
    GoToRecord(currentRec_ + 1);
    if (OnNavigate) OnNavigate(*this, currentRec_);
}

struct TqdDBF::FieldSpan {
    const FieldDescriptor* def = nullptr;
    std::size_t offset = 0;
};

// Descriptors 1..FieldCount in order; names compared without regard to case. A field
// that does not lie inside the record buffer is not found.
TqdDBF::FieldSpan TqdDBF::FindField(const std::string& FieldName) const {
    const std::string wanted = text::UpperAscii(FieldName);
    std::size_t offset = 1;
    for (int i = 1; i <= fieldCount_; ++i) {
        const FieldDescriptor& def = FieldDef(i);
        if (text::UpperAsciiEquals(def.NameView(), wanted)) {
            if (offset + def.Length() > recordBuffer_.size()) return {};
            return {&def, offset};
        }
        offset += def.Length();
    }
    return {};
}

void TqdDBF::GetFieldRaw(const std::string& FieldName, std::string& Value) {
    const FieldSpan field = FindField(FieldName);
    Value = field.def ? recordBuffer_.substr(field.offset, field.def->Length()) : std::string();
}

void TqdDBF::GetField(const std::string& FieldName, std::string& Value) {
    GetFieldRaw(FieldName, Value);
    Value = text::Trim(Value);
}

std::string TqdDBF::GetField(const std::string& FieldName) {
    std::string value;
    GetField(FieldName, value);
    return value;
}

std::size_t TqdDBF::FieldOffset(int i) const {
    std::size_t offset = 1;
    for (int before = 1; before < i; ++before) offset += FieldDef(before).Length();
    return offset;
}

std::string TqdDBF::FieldText(int i) const {
    const std::size_t offset = FieldOffset(i);
    const std::size_t length = FieldDef(i).Length();
    if (offset + length > recordBuffer_.size()) return std::string(length, ' ');
    return recordBuffer_.substr(offset, length);
}

void TqdDBF::SetField(const std::string& FieldName, const std::string& Value) {
    const FieldSpan field = FindField(FieldName);
    if (!field.def) return;
    const std::string fitted = text::FitToField(field.def->Type(), field.def->Length(), Value);
    recordBuffer_.replace(field.offset, fitted.size(), fitted);
}

void TqdDBF::SetRecordBytes(std::string_view Bytes) {
    const std::size_t kept = std::min(Bytes.size(), recordBuffer_.size());
    recordBuffer_.replace(0, kept, Bytes.substr(0, kept));
    std::fill(recordBuffer_.begin() + static_cast<std::ptrdiff_t>(kept), recordBuffer_.end(), ' ');
}

bool TqdDBF::CanWrite() const {
    return !readOnly_ && fileIsExist_ && fileIsOpen_ && !FileReadOnly();
}

// Only records the header counts, and none past the end of the file: a write elsewhere
// would leave a gap or records nobody counts.
bool TqdDBF::WriteRecord(std::int32_t RecNo) {
    if (RecNo < 0 || RecNo >= header_.RecordCount()) return false;
    gatheredKeys_.reset();  // a record written in place: its keys are read from the file
    const std::int64_t position = header_.RecordOffset(RecNo);
    if (position > knownFileSize_) {
        const auto size = tableFile_->Size();
        if (!size || position > *size) return false;
        knownFileSize_ = *size;
    }
    if (!tableFile_->WriteAt(position, recordBuffer_.data(), recordBuffer_.size())) return false;
    knownFileSize_ =
        std::max(knownFileSize_, position + static_cast<std::int64_t>(recordBuffer_.size()));
    return true;
}

std::uint8_t TqdDBF::Post(std::int32_t RecNo) {
    if (!CanWrite()) return kWriteRefused;
    const WriterTurn turn(*this);
    if (!turn.MayWrite()) return kWriteRefused;
    // Another writer may have added records since Open: the indexes list them.
    if (!ReadCountForWrite()) return kTableLocked;
    return WhileLocked([&] {
        currentRec_ = RecNo;
        bool cancel = false;
        if (OnChange) OnChange(*this, cancel);
        if (cancel) return kPostCancelled;
        std::uint8_t code = kWriteRefused;
        try {
            const bool filed = RefileAround(RecNo, [&] {
                recordBuffer_[0] = layout::kValidRecord;
                if (!WriteRecord(RecNo)) {
                    ReportError("Error writing table");
                    return false;
                }
                StampDateUnderLock();
                code = kRecordWritten;
                return true;
            });
            if (filed && OnChanged) OnChanged(*this);
        } catch (...) {
            // Whatever failed once the record was written (an index, a handler): the
            // record leaves the indexes rather than stay filed under keys it no longer
            // has. Before the write nothing was changed. The lock is released below.
            if (code == kRecordWritten) RemoveFromIndexes(RecNo);
        }
        return code;
    });
}

// The file's size and the byte at the record's place (the end mark); -1 where there is none.
struct TqdDBF::EndBeforeAppend {
    std::int64_t size = -1;
    int byteAtRecord = -1;
};

void TqdDBF::Append() {
    if (!CanWrite()) return;
    const WriterTurn turn(*this, WriterTurn::Replaced::kFollow);
    if (!turn.MayWrite()) return;
    // Read during our turn: no other writer changes the flag or the count before we are done.
    const auto onFile = HeaderOnFile();
    if (!onFile || onFile->LockFlag()) return;
    // Ours until the header write below releases it; after that the flag belongs to
    // whichever writer sets it next, and is not ours to clear.
    bool holding = SetLockFlag();
    std::optional<std::int32_t> raised;  // the count raised for a record not added (yet)
    EndBeforeAppend end;
    const auto finish = [&] {
        if (raised) TakeBackAppend(*raised, end);
        if (holding) ClearLockFlag();
    };
    try {
        if (OnActualize) OnActualize(*this, TPostAct::dbfNew);
        if (RaiseRecordCount(onFile->RecordCount())) {
            const std::int32_t count = header_.RecordCount();
            raised = count;
            header_.bytes[layout::kLockFlag] = 0;
            if (count <= 0 || !tableFile_->WriteAt(0, header_.bytes.data(), layout::kHeaderSize)) {
                ReportError("Cannot add new item");
            } else {
                holding = false;
                end = EndBefore(header_.RecordOffset(count - 1));
                if (Post(count - 1) == kRecordWritten) {
                    raised.reset();
                    ShowWritten(header_.RecordCount() - 1);
                    if (OnAdded) OnAdded(*this);
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Record RecNo, just written from the buffer, becomes the current record. The buffer
// holds what was written unless OnChanged changed it; then it is read back.
void TqdDBF::ShowWritten(std::int32_t RecNo) {
    if (OnChanged) {
        GoToRecord(RecNo);
        return;
    }
    currentRec_ = RecNo;
    if (OnLoaded) OnLoaded(*this);
}

TqdDBF::EndBeforeAppend TqdDBF::EndBefore(std::int64_t position) {
    EndBeforeAppend end;
    const auto size = tableFile_->Size();
    if (!size) return end;
    end.size = *size;
    std::uint8_t byte = 0;
    if (position < *size && tableFile_->ReadAt(position, &byte, 1) == 1) end.byteAtRecord = byte;
    return end;
}

void TqdDBF::TakeBackAppend(std::int32_t raised, const EndBeforeAppend& end) {
    // Once another program has counted on, the bytes after our records may be its own.
    if (!PutCountBack(raised) || end.size < 0) return;
    // A record write that failed half way leaves bytes after the records: cut them off
    // and put the end mark back where the record began.
    tableFile_->Truncate(end.size);
    knownFileSize_ = std::min(knownFileSize_, end.size);
    if (end.byteAtRecord >= 0) {
        const auto byte = static_cast<std::uint8_t>(end.byteAtRecord);
        tableFile_->WriteAt(header_.RecordOffset(raised - 1), &byte, 1);
    }
}

// The count this Append raised to `raised` goes back, but only while the file still holds
// it (a program that ignores the writers' lock may have counted on since), and only the
// count's bytes are written. True when it went back.
bool TqdDBF::PutCountBack(std::int32_t raised) {
    std::uint8_t count[4] = {};
    if (tableFile_->ReadAt(layout::kRecordCount, count, sizeof count) != sizeof count) return false;
    const bool ours = layout::GetI32(count) == raised;
    if (ours) {
        layout::PutI32(count, static_cast<std::int32_t>(static_cast<std::uint32_t>(raised) - 1u));
        if (!tableFile_->WriteAt(layout::kRecordCount, count, sizeof count)) return false;
    }
    header_.SetRecordCount(layout::GetI32(count));
    return ours;
}

bool TqdDBF::RepairRecordCount() {
    if (!CanWrite()) return false;
    const WriterTurn turn(*this);
    if (!turn.MayWrite() || !ReadCountForWrite()) return false;
    return WhileLocked([&] {
        const auto count = static_cast<std::int32_t>(std::max<std::int64_t>(RecordsHeld(), -1));
        std::uint8_t bytes[4] = {};
        layout::PutI32(bytes, count);
        const std::int64_t end = header_.RecordOffset(std::max(count, 0));
        if (count < 0 || !tableFile_->WriteAt(layout::kRecordCount, bytes, sizeof bytes) ||
            !tableFile_->Truncate(end) || !tableFile_->WriteAt(end, &layout::kEndOfFile, 1)) {
            ReportError("Cannot repair table");
            return false;
        }
        header_.SetRecordCount(count);
        gatheredKeys_.reset();
        knownFileSize_ = end + 1;
        StampDateUnderLock();
        return true;
    });
}

void TqdDBF::UpdateCurrent() {
    if (OnActualize) OnActualize(*this, TPostAct::dbfUpdate);
    Post(currentRec_);
    GoToRecord(currentRec_);
}

std::uint8_t TqdDBF::Delete(std::int32_t RecNo) {
    if (!CanWrite()) return kWriteRefused;
    const WriterTurn turn(*this);
    if (!turn.MayWrite()) return kWriteRefused;
    if (!ReadCountForWrite()) return kTableLocked;
    return WhileLocked([&] {
        const bool written = MarkDeleted(RecNo, [&] {
            RemoveFromIndexes(RecNo);
            StampDateUnderLock();
        });
        return written ? kRecordWritten : kTableLocked;
    });
}

std::size_t TqdDBF::DeleteRecords(const std::vector<std::int32_t>& RecNos) {
    if (RecNos.empty() || !CanWrite()) return 0;
    const WriterTurn turn(*this);
    if (!turn.MayWrite() || !ReadCountForWrite()) return 0;
    return WhileLocked([&] {
        std::size_t marked = 0;
        while (marked < RecNos.size() && LoadRecord(RecNos[marked]) &&
               MarkDeleted(RecNos[marked], {}))
            ++marked;
        if (marked > 0) {
            RemoveAllFromIndexes(
                {RecNos.begin(), RecNos.begin() + static_cast<std::ptrdiff_t>(marked)});
            StampDateUnderLock();
        }
        return marked;
    });
}

bool TqdDBF::MarkDeleted(std::int32_t RecNo, const std::function<void()>& afterWrite) {
    bool confirm = true;
    if (OnDelete) OnDelete(*this, confirm);
    if (!confirm) return false;
    currentRec_ = RecNo;
    recordBuffer_[0] = layout::kDeletedRecord;
    const bool written = WriteRecord(RecNo);
    if (!written)
        ReportError("Cannot delete item");
    else if (afterWrite)
        afterWrite();
    if (OnDeleted) OnDeleted(*this);
    return written;
}

}  // namespace vkm::dbf
