#include "dbf/IndexFile.h"

#include <filesystem>
#include <system_error>

#include "dbf/DbfLayout.h"
#include "dbf/IndexLayout.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"

namespace vkm::dbf {
namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary.replace_extension(indexlayout::kTemporaryExtension);
    if (temporary == path) temporary += indexlayout::kTemporaryExtension;
    return temporary;
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

IndexFile::IndexFile(std::string path, std::size_t keyLength, std::int32_t recordCount)
    : path_(std::move(path)), keyLength_(keyLength), recordCount_(recordCount) {}

bool IndexFile::Exists() const {
    std::error_code error;
    return std::filesystem::exists(PathFromUtf8(path_), error);
}

std::optional<std::vector<IndexEntry>> IndexFile::ReadAll() const {
    auto file = TableFile::Open(path_, TableFile::Mode::kRead);
    const auto size = file ? file->Size() : std::nullopt;
    const std::size_t entrySize = indexlayout::EntrySize(keyLength_);
    if (!size || static_cast<std::uint64_t>(*size) % entrySize != 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;

    std::vector<IndexEntry> entries;
    entries.reserve(bytes.size() / entrySize);
    for (std::size_t at = 0; at < bytes.size(); at += entrySize) {
        const auto* entry = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        const std::int32_t recNo = layout::GetI32(entry + indexlayout::kRecordNumber);
        if (recNo < 0 || recNo >= recordCount_) return std::nullopt;
        entries.push_back({recNo, bytes.substr(at + indexlayout::kKey, keyLength_)});
    }
    return entries;
}

bool IndexFile::Replace(const std::vector<IndexEntry>& entries) const {
    const std::size_t entrySize = indexlayout::EntrySize(keyLength_);
    std::string bytes;
    bytes.reserve(entries.size() * entrySize);
    for (const auto& entry : entries) {
        std::uint8_t recNo[indexlayout::kRecordNumberSize];
        layout::PutI32(recNo, entry.recNo);
        bytes.append(reinterpret_cast<const char*>(recNo), sizeof recNo);
        bytes.append(text::FitToField('C', keyLength_, entry.key));
    }
    const std::filesystem::path target = PathFromUtf8(path_);
    const std::filesystem::path temporary = TemporaryBeside(target);
    auto file = TableFile::Open(Utf8Of(temporary), TableFile::Mode::kCreate);
    if (!file) return false;
    const bool written = file->WriteAt(0, bytes.data(), bytes.size());
    file.reset();
    std::error_code error;
    if (written) std::filesystem::rename(temporary, target, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);  // ours: it was just created
        return false;
    }
    return true;
}

}  // namespace vkm::dbf
