/*
 * Loads a whole index file into memory and rewrites it whole; entries are not changed in place.
 * Reading checks the file's size, then its entry count, then each record number, and gives either
 * every entry or nothing. Writing a list of entries flattens them to bytes and goes through the
 * same replacement step that takes bytes piece by piece from a producer. Key length and record
 * count come from the caller, because the file itself records neither.
 */
#include "dbf/IndexFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dbf/DbfLayout.h"
#include "dbf/FileSystem.h"
#include "dbf/IndexLayout.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"
#include "dbf/TemporaryFile.h"

namespace vkm::dbf {
namespace {

// How much of an index file one read takes.
constexpr std::size_t kPieceBytes = 1 << 20;

}  // namespace

IndexFile::IndexFile(std::string path, std::size_t keyLength, std::int32_t recordCount)
    : path_(std::move(path)), keyLength_(keyLength), recordCount_(recordCount) {}

bool IndexFile::Exists() const {
    return Files().KindOf(PathFromUtf8(path_)) != PathKind::kNone;
}

std::optional<std::vector<IndexEntry>> IndexFile::ReadAll() const {
    auto file = TableFile::Open(path_, TableFile::Mode::kRead);
    const auto size = file ? file->Size() : std::nullopt;
    const std::size_t entrySize = indexlayout::EntrySize(keyLength_);
    // With a key of 10 bytes an entry takes 14: 42 bytes are three entries, 45 are refused. An
    // empty file passes and gives an empty list, not nullopt.
    if (!size || static_cast<std::uint64_t>(*size) % entrySize != 0) return std::nullopt;
    // A record is filed once at most: a file claiming more entries than the table has
    // records is damaged, and refused before anything of its claimed size is allocated.
    const std::uint64_t count = static_cast<std::uint64_t>(*size) / entrySize;
    // A negative record count is raised to 0 first; cast to unsigned as it is, it would become a
    // huge limit that lets any file through.
    if (count > static_cast<std::uint64_t>(std::max<std::int32_t>(recordCount_, 0)))
        return std::nullopt;

    // Read in pieces of whole entries, so memory grows only with what the file really holds.
    const auto pieceEntries = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::size_t>(kPieceBytes / entrySize, 1), std::max<std::uint64_t>(count, 1)));
    // For 14-byte entries a piece is 74898 of them. The inner max keeps one entry per piece when
    // an entry is longer than kPieceBytes, the outer one when the file is empty.
    std::string piece(pieceEntries * entrySize, '\0');
    std::vector<IndexEntry> entries;
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - done, pieceEntries));
        const auto offset = static_cast<std::int64_t>(done * entrySize);
        // A short read, as when the file shrank after its size was taken, discards the entries
        // already gathered too.
        if (file->ReadAt(offset, piece.data(), want * entrySize) != want * entrySize)
            return std::nullopt;
        for (std::size_t at = 0; at < want * entrySize; at += entrySize) {
            const auto* entry = reinterpret_cast<const std::uint8_t*>(piece.data() + at);
            const std::int32_t recNo = layout::GetI32(entry + indexlayout::kRecordNumber);
            // Only the range is checked: a record number listed twice still passes here.
            if (recNo < 0 || recNo >= recordCount_) return std::nullopt;
            entries.push_back({recNo, piece.substr(at + indexlayout::kKey, keyLength_)});
        }
        done += want;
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
        if (entry.key.size() == keyLength_)  // a key as the record holds it, full width
            bytes += entry.key;
        else
            bytes += text::FitToField('C', keyLength_, entry.key);
    }
    return ReplaceFrom([&](const ByteSink& write) { return write(bytes); });
}

bool IndexFile::ReplaceFrom(const std::function<bool(const ByteSink&)>& produce) const {
    const std::filesystem::path target = PathFromUtf8(path_);
    auto temporary = CreateTemporaryBeside(target);
    if (!temporary) return false;
    std::int64_t at = 0;
    // The sink refers to locals of this call, so `produce` must not keep it. `at` moves on only
    // after a successful write, so pieces land end to end, and a failed Close counts as a failed
    // write.
    const bool written = produce([&](std::string_view bytes) {
                             if (!temporary->file->WriteAt(at, bytes.data(), bytes.size()))
                                 return false;
                             at += static_cast<std::int64_t>(bytes.size());
                             return true;
                         }) &&
                         temporary->file->Close();
    std::error_code error;
    // When writing failed, the short circuit leaves the target untouched and only the temporary is
    // removed.
    if (!written || !ReplaceDurably(temporary->path, target, error)) {
        Files().Remove(temporary->path);  // ours: it was just created
        return false;
    }
    return true;
}

}  // namespace vkm::dbf
