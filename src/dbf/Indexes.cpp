// Index files: refiling a record on every write, removing deleted records, building an
// index from the whole table, and walking one to pick records by key.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

#include "dbf/DbfLayout.h"
#include "dbf/FileSystem.h"
#include "dbf/GatheredKeys.h"
#include "dbf/IndexFile.h"
#include "dbf/IndexLayout.h"
#include "dbf/IndexList.h"
#include "dbf/IndexNames.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {
namespace {

constexpr const char* kDuplicate = "Duplicate in Unique";
constexpr const char* kCannotCreate = "Cannot create IDX";

// The key length of the field SearchByKey reads: the first whose trimmed stored name is
// FieldName upper-cased or, when none is (a foreign table keeps its names in lower case),
// the first whose name matches FieldName regardless of case.
std::optional<std::size_t> SearchedKeyLength(const TqdDBF& table, const std::string& FieldName) {
    const std::string wanted = text::UpperAscii(FieldName);
    for (const bool anyCase : {false, true})
        for (int i = 1; i <= table.FieldCount(); ++i) {
            const std::string name = table.FieldDef(i).Name();
            if ((anyCase ? text::UpperAscii(name) : name) == wanted)
                return table.FieldDef(i).Length();
        }
    return std::nullopt;
}

// n of total as a whole percentage, halves to the even number.
int Percentage(std::int64_t n, std::int64_t total) {
    return static_cast<int>(
        std::nearbyint(static_cast<double>(n) / (static_cast<double>(total) / 100.0)));
}

// OnProgress for one run of an operation: fires only when the percentage changed.
class Progress {
  public:
    Progress(TqdDBF& table, std::string operation)
        : table_(table), operation_(std::move(operation)) {}
    void At(int percent) {
        last_ = percent;
        if (fired_ && percent == lastFired_) return;
        fired_ = true;
        lastFired_ = percent;
        if (table_.OnProgress) table_.OnProgress(table_, operation_, percent);
    }
    int Last() const { return last_; }

  private:
    TqdDBF& table_;
    std::string operation_;
    bool fired_ = false;
    int lastFired_ = 0;
    int last_ = 0;
};

}  // namespace

std::string TqdDBF::FolderOfTable() const {
#ifdef _WIN32
    const std::size_t delimiter = fileName_.find_last_of("/\\");
#else
    const std::size_t delimiter = fileName_.rfind('/');
#endif
    return delimiter == std::string::npos ? std::string() : fileName_.substr(0, delimiter + 1);
}

std::string TqdDBF::IndexPathOf(const std::string& indexFileName) const {
    return FolderOfTable() + indexFileName;
}

const std::string& TqdDBF::IndexRefusal(int i) {
    if (!indexRefusals_)
        indexRefusals_ =
            IndexFileRefusals(fileName_, {fieldDefs_.begin(), fieldDefs_.begin() + fieldCount_});
    return (*indexRefusals_)[static_cast<std::size_t>(i - 1)];
}

bool TqdDBF::UpdateIndexes(std::int32_t RecNo) {
    return RefileAround(RecNo, [] { return true; });
}

bool TqdDBF::RefileAround(std::int32_t RecNo, const std::function<bool()>& write) {
    // A record outside the table is not filed; its write fails on its own.
    if (!storeByIndex_ || fieldCount_ == 0 || RecNo < 0 || RecNo >= RecordCount()) {
        write();
        return true;
    }
    const auto altSort = [this](TStringList& items) {
        if (OnAltSort) OnAltSort(*this, items);
    };
    // Every index is read and checked before any is written: a refused record changes none.
    struct Refile {
        std::string name;
        IndexFile file;
        std::vector<IndexEntry> entries;
    };
    std::vector<Refile> refiles;
    for (int i = 1; i <= fieldCount_; ++i) {
        const FieldDescriptor& def = FieldDef(i);
        const std::string name = def.IndexFileName();
        if (name.empty()) continue;
        if (!NamesAFileInTheFolder(name)) {
            ReportError(CannotOpen(name));
            continue;
        }
        if (!IndexRefusal(i).empty()) {
            ReportError(IndexRefusal(i));
            continue;
        }
        IndexFile file(IndexPathOf(name), def.Length(), RecordCount());
        const std::string key = FieldText(i);
        if (!file.Exists()) {
            refiles.push_back({name, std::move(file), {{RecNo, key}}});
            continue;
        }
        auto entries = file.ReadAll();
        if (!entries) {
            ReportError(CannotOpen(name));
            continue;
        }
        // A listed record holding the key of this one gives it up when it is deleted.
        IndexList list(def.Req(), def.Length(), [this, RecNo](std::int32_t recNo) {
            return recNo != RecNo && MarkedDeletedOnFile(recNo);
        });
        bool met = false;
        bool accepted = true;
        for (auto& entry : *entries) {
            if (entry.recNo == RecNo) {
                entry.key = key;
                met = true;
            }
            accepted = accepted && list.Add(std::move(entry));
        }
        if (accepted && !met) accepted = list.Add({RecNo, key});
        if (!accepted) {
            ReportWarning(kDuplicate);
            return false;
        }
        auto ordered = list.Ordered(def.Sort(), altSort);
        if (!ordered) {
            ReportError(CannotOpen(name));
            continue;
        }
        refiles.push_back({name, std::move(file), std::move(*ordered)});
    }
    if (!write()) return true;
    // The record is written: an index that cannot be rewritten keeps its old entries.
    for (const auto& refile : refiles)
        if (!refile.file.Replace(refile.entries)) ReportError(CannotOpen(refile.name));
    return true;
}

void TqdDBF::RemoveFromIndexes(std::int32_t RecNo) {
    RemoveAllFromIndexes({RecNo});
}

void TqdDBF::RemoveAllFromIndexes(std::vector<std::int32_t> RecNos) {
    std::sort(RecNos.begin(), RecNos.end());
    const auto removed = [&RecNos](const IndexEntry& entry) {
        return std::binary_search(RecNos.begin(), RecNos.end(), entry.recNo);
    };
    for (int i = 1; i <= fieldCount_; ++i) {
        const FieldDescriptor& def = FieldDef(i);
        const std::string name = def.IndexFileName();
        if (name.empty()) continue;
        if (NamesAFileInTheFolder(name) && !IndexRefusal(i).empty()) {
            ReportError(IndexRefusal(i));
            continue;
        }
        const IndexFile file(IndexPathOf(name), def.Length(), RecordCount());
        auto entries = NamesAFileInTheFolder(name) ? file.ReadAll() : std::nullopt;
        if (!entries) {
            ReportError(CannotOpen(name));
            continue;
        }
        std::erase_if(*entries, removed);
        if (!file.Replace(*entries)) ReportWarning(kCannotCreate);
    }
}

void TqdDBF::MakeIndex(const std::string& IdxFileName, const std::string& FieldName) {
    // A table open for writing is indexed in the writers' turn, from its records then, so
    // that no writer's record is left out and no pack's new table meets the old index; a
    // table packed since Open is indexed anew.
    const WriterTurn turn(*this, WriterTurn::Replaced::kFollow);
    if (!turn.MayWrite()) return;
    if (!FileReadOnly())
        if (const auto onFile = HeaderOnFile()) header_.SetRecordCount(onFile->RecordCount());
    int field = 0;
    for (int i = 1; i <= fieldCount_ && field == 0; ++i)
        if (FieldDef(i).Name() == FieldName) field = i;
    MakeIndexOfField(IdxFileName, field);
}

void TqdDBF::MakeIndexOfField(const std::string& IdxFileName, int field, GatheredKeys* gathered) {
    if (!fileIsExist_ || !fileIsOpen_ || RecordCount() <= 0) return;
    const std::int32_t count = RecordCount();
    if (count == INT32_MAX) {
        EmptyIndex(IdxFileName);
        ReportWarning("File is too large");
        return;
    }
    if (field < 1 || field > fieldCount_) {
        ReportError(kCannotCreate);
        return;
    }
    if (const std::string refusal = IndexPathRefusal(IdxFileName, fileName_); !refusal.empty()) {
        ReportError(refusal);
        return;
    }
    const FieldDescriptor& def = FieldDef(field);
    // Only whole records the file holds are read: a damaged count may claim billions, and
    // the end mark after the last record is no record.
    const auto size = tableFile_->Size();
    const std::int64_t held =
        size ? (*size - header_.HeaderLength()) / std::max<std::int64_t>(header_.RecordLength(), 1)
             : 0;
    const auto records = static_cast<std::int32_t>(std::clamp<std::int64_t>(held, 0, count));

    const auto refused = [this](std::int32_t recNo) {
        currentRec_ = recNo - 1;  // the last record reached
        ReportError(kDuplicate);
    };
    // A progress handler sees each record reached: the records are read for it.
    GatheredKeys::Field* keys =
        gathered && !OnProgress ? gathered->Covering(field, records) : nullptr;
    IndexList scanned(def.Req(), def.Length());
    IndexList& list = keys ? keys->list : scanned;
    int percent = 0;
    if (keys)
        std::for_each(keys->refused.begin(), keys->refused.end(), refused);
    else
        percent = ScanKeys(scanned, field, records, refused);
    if (records > 0) GoToRecord(records - 1);  // the last record is current, as documented
    if (OnProgress) OnProgress(*this, "Write indes sort", percent);
    const IndexFile file(IdxFileName, def.Length(), count);
    bool written = false;
    if (def.Sort() == TSortByIndex::dbfAlternative && OnAltSort) {
        const auto ordered =
            list.Ordered(def.Sort(), [this](TStringList& items) { OnAltSort(*this, items); });
        written = ordered && file.Replace(*ordered);
    } else {
        written = file.ReplaceFrom(
            [&](const ByteSink& write) { return list.WriteFile(def.Sort(), write); });
    }
    if (!written) ReportError(kCannotCreate);
}

int TqdDBF::ScanKeys(IndexList& list, int field, std::int32_t records,
                     const std::function<void(std::int32_t)>& refused) {
    Progress progress(*this, "Make index sort");
    list.Reserve(static_cast<std::size_t>(records));
    // The keys are taken from the blocks as read, never through the record buffer; one
    // record at a time only for a progress handler, which sees each record reached.
    const std::size_t length = recordBuffer_.size();
    const std::size_t offset = FieldOffset(field);
    ScanRecordBlocks(0, [&](std::string_view block, std::size_t inBlock, std::int32_t first) {
        const auto taken =
            std::min(inBlock, static_cast<std::size_t>(records - first));  // first < records
        const std::int32_t end = first + static_cast<std::int32_t>(taken);
        if (!OnProgress) {
            list.AddRecords(block.substr(0, taken * length), length, offset, first, refused);
            currentRec_ = end - 1;
        }
        for (std::int32_t r = first; OnProgress && r < end; ++r) {
            const auto k = static_cast<std::size_t>(r - first);
            list.AddRecords(block.substr(k * length, length), length, offset, r, refused);
            currentRec_ = r;
            progress.At(Percentage(r + 1, records));
        }
        return end < records;
    });
    return progress.Last();
}

void TqdDBF::EmptyIndex(const std::string& IdxFileName) {
    if (!IndexFile(IdxFileName, 0, 0).Replace({})) ReportError(kCannotCreate);
}

void TqdDBF::GatherIndexKeys(std::int32_t Expected) {
    std::vector<GatheredKeys::Field> fields;
    for (int i = 1; i <= fieldCount_; ++i) {
        const FieldDescriptor& def = FieldDef(i);
        if (!def.HasIndex()) continue;
        fields.push_back({i, FieldOffset(i), IndexList(def.Req(), def.Length()), {}});
        fields.back().list.Reserve(static_cast<std::size_t>(std::max(Expected, 0)));
    }
    gatheredKeys_ = std::make_unique<GatheredKeys>(std::move(fields));
}

bool TqdDBF::Reindex() {
    // Built from the records as they are: a table packed since Open is rebuilt instead.
    const WriterTurn turn(*this, WriterTurn::Replaced::kFollow);
    if (!turn.MayWrite() || IsLocked() || !Lock()) return false;
    try {
        for (int i = 1; i <= fieldCount_; ++i) {
            const FieldDescriptor& def = FieldDef(i);
            const std::string name = def.IndexFileName();
            if (name.empty()) continue;
            if (!NamesAFileInTheFolder(name))
                ReportError(kCannotCreate);
            else if (!IndexRefusal(i).empty())
                ReportError(IndexRefusal(i));
            else if (RecordCount() == 0)  // no records: no entries, none left from before
                EmptyIndex(IndexPathOf(name));
            else
                MakeIndexOfField(IndexPathOf(name), i, gatheredKeys_.get());
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
    return true;
}

void TqdDBF::SearchByKey(const std::string& IdxName, const std::string& FieldName) {
    if (!fileIsExist_ || !fileIsOpen_ || RecordCount() <= 0 || !OnQuery || !OnFound) return;
    const std::string path = FolderOfTable() + IdxName;
    const auto file = TableFile::Open(path, TableFile::Mode::kRead);
    if (!file) {
        ReportError(CannotOpen(path));
        return;
    }
    const auto keyLength = SearchedKeyLength(*this, FieldName);
    if (!keyLength) {
        ReportWarning("Index field \"" + FieldName + "\" not found");
        return;
    }
    const std::string damaged = "Error of reading IDX \"" + IdxName + "\"";
    const auto size = file->Size();
    const std::size_t entrySize = indexlayout::EntrySize(*keyLength);
    if (!size) {
        ReportError(CannotOpen(path));
        return;
    }
    if (static_cast<std::uint64_t>(*size) % entrySize != 0) {
        ReportError(damaged);
        return;
    }
    const std::int64_t entries = *size / static_cast<std::int64_t>(entrySize);
    Progress progress(*this, "Search by key");
    bool cancel = false;
    std::string entry(entrySize, '\0');
    for (std::int64_t k = 1; k <= entries && !cancel; ++k) {
        if (file->ReadAt((k - 1) * static_cast<std::int64_t>(entrySize), entry.data(), entrySize) !=
            entrySize) {
            ReportError(CannotOpen(path));
            return;
        }
        const std::int32_t recNo =
            layout::GetI32(reinterpret_cast<const std::uint8_t*>(entry.data()));
        if (recNo < 0 || recNo >= RecordCount()) {
            ReportError(damaged);
            return;
        }
        bool accept = false;
        OnQuery(*this, IdxName, FieldName, text::Trim(entry.substr(indexlayout::kKey)), accept,
                cancel);
        if (accept) {
            if (!LoadRecord(recNo)) {
                ReportError("Error of reading table");
                return;
            }
            OnFound(*this);
        }
        progress.At(cancel ? 100 : Percentage(k, entries));
    }
}

}  // namespace vkm::dbf
