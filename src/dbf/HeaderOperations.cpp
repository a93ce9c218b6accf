// Header operations: each reads or writes a few header bytes through a handle of the open
// table (the second one kept from Open or, on a network file system, the table's own) or,
// for a closed table, through the file opened anew for the operation.
#include <array>
#include <filesystem>
#include <optional>

#include "dbf/DbfLayout.h"
#include "dbf/FileSystem.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {
namespace {

constexpr const char* kRemote = "File too remote";

// The file of one header operation: `kept`, or the file opened anew and closed with this
// object. Empty when the file cannot be opened or, where `check` asks, holds no whole
// header (read into `bytes`), so that a header write never makes a stray file of a few
// bytes. A kept handle the operation has just read through needs no check.
class HeaderFile {
  public:
    enum class Check { kRead, kKnown };
    HeaderFile(TableFile* kept, const std::string& fileName, TableFile::Mode mode,
               Check check = Check::kRead) {
        if (kept == nullptr) {
            opened_ = TableFile::Open(fileName, mode);
            kept = opened_.get();
            check = Check::kRead;
        }
        if (kept &&
            (check == Check::kKnown || kept->ReadAt(0, bytes.data(), bytes.size()) == bytes.size()))
            file_ = kept;
    }
    explicit operator bool() const { return file_ != nullptr; }
    TableFile* operator->() const { return file_; }

    std::array<std::uint8_t, layout::kHeaderSize> bytes{};

  private:
    std::unique_ptr<TableFile> opened_;
    TableFile* file_ = nullptr;
};

// Removes the files beside `table` named like it with the extension `extension` in any
// letter case (T.DBF has T.MDX or T.mdx), as names keep their case where the file
// system does.
void RemoveCompanions(const std::filesystem::path& table, const std::string& extension) {
    const std::filesystem::path folder =
        table.has_parent_path() ? table.parent_path() : std::filesystem::path(".");
    const std::string wanted = text::UpperAscii(extension);
    for (const auto& name : Files().List(folder))
        if (name.stem() == table.stem() && text::UpperAscii(name.extension().string()) == wanted)
            Files().Remove(folder / name);
}

}  // namespace

TableFile* TqdDBF::HeaderHandle() const {
    return headerFile_ ? headerFile_.get() : tableFile_.get();
}

std::optional<TableHeader> TqdDBF::HeaderOnFile() {
    const HeaderFile file(HeaderHandle(), fileName_,
                          FileReadOnly() ? TableFile::Mode::kRead : TableFile::Mode::kReadWrite);
    if (!file) {
        ReportWarning(kRemote);
        return std::nullopt;
    }
    TableHeader header;
    header.bytes = file.bytes;
    return header;
}

bool TqdDBF::IsLocked() {
    // Between the turns of the writers: a flag set now is another program's, or one left
    // behind by a writer that crashed.
    const WriterTurn turn(*this);
    const auto onFile = HeaderOnFile();
    return !onFile || onFile->LockFlag();  // an unreachable table counts as locked
}

bool TqdDBF::Lock() {
    if (lockTurn_) return false;  // ours already: a second Lock finds the flag set
    auto turn = std::make_unique<WriterTurn>(*this);
    if (!turn->MayWrite() || FileReadOnly() || !ReadCountForWrite() || !SetLockFlag()) return false;
    // Kept until Unlock or Close: other writers wait for their turn meanwhile instead of
    // finding the flag set.
    lockTurn_ = std::move(turn);
    return true;
}

void TqdDBF::CloseKeepingTurn() {
    if (lockTurn_)
        lockTurn_->LetGoOfTable();
    else
        ReleaseTable();
}

bool TqdDBF::ReadCountForWrite() {
    const auto onFile = HeaderOnFile();
    if (!onFile || onFile->LockFlag()) return false;
    header_.SetRecordCount(onFile->RecordCount());
    return true;
}

bool TqdDBF::SetLockFlag() {
    const HeaderFile file(HeaderHandle(), fileName_, TableFile::Mode::kReadWrite,
                          HeaderFile::Check::kKnown);
    if (!file || !file->WriteAt(layout::kLockFlag, &layout::kLocked, 1)) {
        ReportWarning(kRemote);
        return false;
    }
    return true;
}

void TqdDBF::Unlock() {
    {
        const WriterTurn turn(*this);
        if (turn.MayWrite() && !FileReadOnly() && IsLocked()) ClearLockFlag();
    }
    lockTurn_.reset();
}

void TqdDBF::ClearLockFlag() {
    const HeaderFile file(HeaderHandle(), fileName_, TableFile::Mode::kReadWrite,
                          HeaderFile::Check::kKnown);
    constexpr std::uint8_t kFree = 0;
    // Tried twice: a flag left set stops every writer until someone clears it by hand.
    if (file && (file->WriteAt(layout::kLockFlag, &kFree, 1) ||
                 file->WriteAt(layout::kLockFlag, &kFree, 1)))
        return;
    ReportError("Cannot clear the lock flag");
}

bool TqdDBF::IncRecordCount() {
    const WriterTurn turn(*this);
    return turn.MayWrite() && RaiseRecordCount(std::nullopt);
}

bool TqdDBF::RaiseRecordCount(std::optional<std::int32_t> fileCount) {
    if (FileReadOnly()) return false;
    const HeaderFile file(HeaderHandle(), fileName_, TableFile::Mode::kReadWrite,
                          fileCount ? HeaderFile::Check::kKnown : HeaderFile::Check::kRead);
    if (!file) {
        ReportWarning(kRemote);
        return false;
    }
    // Modular: a count at its maximum turns negative, which every record write refuses.
    const std::int32_t current =
        fileCount ? *fileCount : layout::GetI32(&file.bytes[layout::kRecordCount]);
    std::uint8_t count[4] = {};
    layout::PutI32(count, static_cast<std::int32_t>(static_cast<std::uint32_t>(current) + 1u));
    if (!file->WriteAt(layout::kRecordCount, count, sizeof count)) {
        ReportWarning(kRemote);
        return false;
    }
    header_.SetRecordCount(layout::GetI32(count));
    return true;
}

void TqdDBF::StampDate() {
    WriteDate(false);
}

void TqdDBF::StampDateUnderLock() {
    WriteDate(true);
}

void TqdDBF::WriteDate(bool headerKnown) {
    if (FileReadOnly()) return;
    header_.SetDate(Today());
    const HeaderFile file(HeaderHandle(), fileName_, TableFile::Mode::kReadWrite,
                          headerKnown ? HeaderFile::Check::kKnown : HeaderFile::Check::kRead);
    if (!file || !file->WriteAt(layout::kYear, &header_.bytes[layout::kYear], 3))
        ReportWarning(kRemote);
}

void TqdDBF::DropMdx(const std::string& TableName) {
    if (FileReadOnly()) return;
    const HeaderFile file(HeaderHandle(), fileName_, TableFile::Mode::kReadWrite);
    constexpr std::uint8_t kNoMdx = 0;
    if (!file || !file->WriteAt(layout::kMdxFlag, &kNoMdx, 1)) {
        ReportWarning("Cannot open table");
        return;
    }
    // Keeps a later Append, which writes the whole header back, from restoring the flag.
    header_.bytes[layout::kMdxFlag] = kNoMdx;
    RemoveCompanions(PathFromUtf8(TableName), ".mdx");
}

}  // namespace vkm::dbf
