// Header operations: each opens the table file anew, reads or writes a few header
// bytes and closes it, whether the table is open here or not.
#include <filesystem>
#include <system_error>

#include "dbf/DbfLayout.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {
namespace {

constexpr const char* kRemote = "File too remote";

// The second open; nullptr when the file cannot be opened or holds no whole header,
// so that a header write never makes a stray file of a few bytes.
std::unique_ptr<TableFile> OpenHeaderOf(const std::string& fileName,
                                        TableFile::Mode mode = TableFile::Mode::kReadWrite) {
    auto file = TableFile::Open(fileName, mode);
    const auto size = file ? file->Size() : std::nullopt;
    if (!size || *size < static_cast<std::int64_t>(layout::kHeaderSize)) return nullptr;
    return file;
}

// Removes the files beside `table` named like it with the extension `extension` in any
// letter case (T.DBF has T.MDX or T.mdx), as names keep their case where the file
// system does.
void RemoveCompanions(const std::filesystem::path& table, const std::string& extension) {
    const std::filesystem::path folder =
        table.has_parent_path() ? table.parent_path() : std::filesystem::path(".");
    const std::string wanted = text::UpperAscii(extension);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& candidate = it->path();
        if (candidate.stem() == table.stem() &&
            text::UpperAscii(candidate.extension().string()) == wanted) {
            std::error_code ignored;
            std::filesystem::remove(candidate, ignored);
        }
    }
}

}  // namespace

bool TqdDBF::IsLocked() {
    auto file = OpenHeaderOf(fileName_,
                             FileReadOnly() ? TableFile::Mode::kRead : TableFile::Mode::kReadWrite);
    std::uint8_t flag = 0;
    if (!file || file->ReadAt(layout::kLockFlag, &flag, 1) != 1) {
        ReportWarning(kRemote);
        return true;  // an unreachable table counts as locked
    }
    return flag == layout::kLocked;
}

bool TqdDBF::Lock() {
    if (FileReadOnly() || IsLocked()) return false;
    auto file = OpenHeaderOf(fileName_);
    if (!file || !file->WriteAt(layout::kLockFlag, &layout::kLocked, 1)) {
        ReportWarning(kRemote);
        return false;
    }
    return true;
}

void TqdDBF::Unlock() {
    if (FileReadOnly() || !IsLocked()) return;
    auto file = OpenHeaderOf(fileName_);
    constexpr std::uint8_t kFree = 0;
    if (!file || !file->WriteAt(layout::kLockFlag, &kFree, 1)) ReportWarning(kRemote);
}

bool TqdDBF::IncRecordCount() {
    if (FileReadOnly()) return false;
    auto file = OpenHeaderOf(fileName_);
    std::uint8_t count[4] = {};
    if (!file || file->ReadAt(layout::kRecordCount, count, sizeof count) != sizeof count) {
        ReportWarning(kRemote);
        return false;
    }
    // Modular: a count at its maximum turns negative, which every record write refuses.
    layout::PutI32(
        count, static_cast<std::int32_t>(static_cast<std::uint32_t>(layout::GetI32(count)) + 1u));
    if (!file->WriteAt(layout::kRecordCount, count, sizeof count)) {
        ReportWarning(kRemote);
        return false;
    }
    header_.SetRecordCount(layout::GetI32(count));
    return true;
}

void TqdDBF::StampDate() {
    if (FileReadOnly()) return;
    header_.SetDate(Today());
    auto file = OpenHeaderOf(fileName_);
    if (!file || !file->WriteAt(layout::kYear, &header_.bytes[layout::kYear], 3))
        ReportWarning(kRemote);
}

void TqdDBF::DropMdx(const std::string& TableName) {
    if (FileReadOnly()) return;
    auto file = OpenHeaderOf(fileName_);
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
