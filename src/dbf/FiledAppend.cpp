// Many new records filed in every index at once: each index file read and rewritten once
// for all of them, where that gives what one Append per record gives.
#include <string>
#include <vector>

#include "dbf/DbfLayout.h"
#include "dbf/IndexFile.h"
#include "dbf/IndexList.h"
#include "dbf/IndexNames.h"
#include "dbf/TqdDBF.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {

std::optional<bool> TqdDBF::AppendFiled(std::int32_t Count,
                                        const std::function<bool(std::int32_t)>& FillRecord) {
    if (!CanWrite() || Count < 0 || OnAltSort) return std::nullopt;
    const WriterTurn turn(*this, WriterTurn::Replaced::kFollow);
    if (!turn.MayWrite()) return false;
    // Read in our turn: no other writer adds a record or rewrites an index until we are done.
    const auto onFile = HeaderOnFile();
    if (!onFile || onFile->LockFlag()) return false;
    const std::int32_t first = onFile->RecordCount();
    std::string records;
    for (std::int32_t r = 0; r < Count; ++r) {
        if (!FillRecord(r)) return false;
        recordBuffer_[0] = layout::kValidRecord;
        records += recordBuffer_;
    }

    struct Refile {
        std::string name;
        IndexFile file;
        IndexList list;
        TSortByIndex sort;
    };
    std::vector<Refile> refiles;
    for (int i = 1; storeByIndex_ && i <= fieldCount_; ++i) {
        const FieldDescriptor& def = FieldDef(i);
        const std::string name = def.IndexFileName();
        if (name.empty()) continue;
        // What Append would report for every record, it reports itself.
        if (!NamesAFileInTheFolder(name) || !IndexRefusal(i).empty()) return std::nullopt;
        // A record of the old file that clashes with a new one gives up its key when deleted.
        const auto deletedOnFile = [this, first](std::int32_t recNo) {
            return recNo < first && MarkedDeletedOnFile(recNo);
        };
        Refile refile{name, IndexFile(IndexPathOf(name), def.Length(), first),
                      IndexList(def.Req(), def.Length(), deletedOnFile), def.Sort()};
        if (refile.file.Exists()) {
            const auto entries = refile.file.ReadAll();
            if (!entries) return std::nullopt;
            for (const auto& entry : *entries)
                if (!refile.list.Add(entry)) return std::nullopt;
        }
        bool refused = false;
        refile.list.AddRecords(records, recordBuffer_.size(), FieldOffset(i), first,
                               [&refused](std::int32_t) { refused = true; });
        if (refused) return std::nullopt;
        refiles.push_back(std::move(refile));
    }

    if (!AppendWholeRecords(records)) return false;
    for (const Refile& refile : refiles)
        if (!refile.file.ReplaceFrom(
                [&](const ByteSink& write) { return refile.list.WriteFile(refile.sort, write); }))
            ReportError(CannotOpen(refile.name));
    return true;
}

}  // namespace vkm::dbf
