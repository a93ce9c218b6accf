// pack: writes the records that are not deleted into a new table with the same fields and
// header, builds the index files it names for the new record numbers beside it in a
// scratch folder, and puts them all in place together. FILE stays locked meanwhile, so
// that no writer adds a record the new table would lose; on any failure FILE and its
// index files are left as they were.
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "Reports.h"
#include "ScratchFile.h"
#include "TableAccess.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// Creates `path` with the fields and header bytes of `source`, as they stand.
void CreateLike(dbf::TqdDBF& source, dbf::TqdDBF& target, const std::string& path) {
    unsigned dataLength = 0;
    for (int i = 1; i <= source.FieldCount(); ++i) dataLength += source.FieldDef(i).Length();
    target.OnMakeFields = [&source](dbf::TqdDBF&, int posit, dbf::charay11& name, char& type,
                                    std::uint8_t& length, std::uint8_t& places,
                                    dbf::charay11& idxName, dbf::TFieldReq& req,
                                    dbf::TSortByIndex& sort) {
        const dbf::FieldDescriptor& field = source.FieldDef(posit);
        std::copy_n(field.bytes.begin(), name.size(), reinterpret_cast<std::uint8_t*>(name.data()));
        type = field.Type();
        length = field.Length();
        places = field.Places();
        const std::string idx = field.IdxName();
        std::copy(idx.begin(), idx.end(), idxName.begin());
        req = field.Req();
        sort = field.Sort();
    };
    target.CreateTableLike(path, static_cast<std::uint16_t>(dataLength),
                           static_cast<std::uint16_t>(source.FieldCount()), source.Header());
}

// Copies the records of `source` not marked deleted to the open `target`, byte for byte
// (both have one layout), each marked live; the number kept, or -1 with the reason
// reported. The live records of each block read go to the new table in one run of writes,
// gathered in one buffer of a block's size.
std::int32_t CopyLiveRecords(dbf::TqdDBF& source, dbf::TqdDBF& target, Reports& reports) {
    const std::size_t length = source.RecordBytes().size();
    std::string batch;
    bool written = true;
    std::int64_t loaded = 0;
    source.ScanRecordBlocks(0, [&](std::string_view block, std::size_t count, std::int32_t) {
        batch.reserve(block.size());
        batch.clear();
        // Runs of live records are copied whole.
        for (std::size_t k = 0; k < count;) {
            const auto deleted = [&](std::size_t r) {
                return block[r * length] == dbf::layout::kDeletedRecord;
            };
            if (deleted(k)) {
                ++k;
                continue;
            }
            std::size_t end = k + 1;
            while (end < count && !deleted(end)) ++end;
            const std::size_t at = batch.size();
            batch.append(block.substr(k * length, (end - k) * length));
            for (std::size_t r = at; r < batch.size(); r += length)
                batch[r] = dbf::layout::kValidRecord;
            k = end;
        }
        loaded += static_cast<std::int64_t>(count);
        written = batch.empty() || target.AppendRecordBytes(batch);
        return written;
    });
    if (!written) {
        reports.Error("cannot write the new table");
        return -1;
    }
    if (loaded < source.RecordCount()) {
        reports.Error(EndsBefore(static_cast<std::int32_t>(loaded), source.RecordCount()));
        return -1;
    }
    return target.RecordCount();
}

// Writes the new table to `path` with its index files beside it; the number of records
// kept, or -1.
std::int32_t WritePacked(dbf::TqdDBF& source, const std::string& path, Reports& reports) {
    dbf::TqdDBF target;
    reports.Attach(target);
    CreateLike(source, target, path);
    target.SetFileName(path);
    if (reports.Failed()) return -1;
    if (!target.Open()) {
        reports.Error("cannot open the new table");
        return -1;
    }
    // The index keys are taken from the records as they are copied, not read back.
    target.GatherIndexKeys(source.RecordCount());
    const std::int32_t kept = CopyLiveRecords(source, target, reports);
    if (kept >= 0 && HasIndexes(target) && !target.Reindex()) reports.Error(kLockedMessage);
    target.Close();
    return reports.Failed() ? -1 : kept;
}

// Windows cannot rename a file over one still open: there the old table is closed before
// the new files move in, while the writers' turn, kept beside the table there, keeps
// writers waiting until they are in place.
#ifdef _WIN32
constexpr bool kReplacesOpenFiles = false;
#else
constexpr bool kReplacesOpenFiles = true;
#endif

}  // namespace

int Pack(const std::string& file, const Options&, const Streams& io) {
    Reports reports(io.err, file);
    dbf::TqdDBF source;
    reports.Attach(source);
    if (!OpenToWrite(file, source, reports)) return kExitFailed;
    if (!IndexFilesAllowed(source, source.FieldCount(), file, reports)) return kExitFailed;
    source.SetReadOnly(true);
    // Locking takes the count as it is then: an append that finished before is kept.
    if (!source.Lock()) {
        reports.Error(kLockedMessage);
        return kExitFailed;
    }
    const auto target = PathFromUtf8(file);
    const auto folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    ScratchFolder scratch(folder, "." + Utf8FromPath(target.filename()));
    const auto packed = scratch.Path() / target.filename();
    const std::int32_t total = source.RecordCount();
    if (!scratch.Made()) reports.Error("cannot make a scratch folder beside the table");
    const std::int32_t kept =
        scratch.Made() ? WritePacked(source, Utf8FromPath(packed), reports) : -1;
    // The index files first: the table comes into place only with them. The old table
    // stays locked until then, so that no writer meets the new index files beside it.
    auto names = IndexFileNames(source, source.FieldCount());
    names.push_back(target.filename());
    dbf::CopyPermissions(target, packed);  // the new table keeps the old one's where it can
    // Under our own lock a missing end mark would be reported; the old file is replaced
    // or left as it was, so what closing it says does not matter.
    source.OnError = source.OnWarn = [](dbf::TqdDBF&, const std::string&) {};
    if (!kReplacesOpenFiles) source.CloseKeepingTurn();
    std::string error;
    if (kept >= 0 && !scratch.MoveAllTo(folder, names, error))
        reports.Error("cannot put the new table in place: " + error);
    if (reports.Failed()) source.Unlock();
    source.Close();
    if (reports.Failed()) return kExitFailed;
    io.out << kept << " records kept, " << total - kept << " deleted records removed\n";
    return kExitOk;
}

}  // namespace vkm::dbftool
