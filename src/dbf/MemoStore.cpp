#include "dbf/MemoStore.h"

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "dbf/DbfLayout.h"
#include "dbf/FileSystem.h"
#include "dbf/MemoLayout.h"
#include "dbf/TableFile.h"
#include "dbf/TemporaryFile.h"

namespace vkm::dbf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr sys_days kDayZero = sys_days{1899y / December / 30};
constexpr double kSecondsPerDay = 86400.0;

// Local date and time of `time` as days since 30 December 1899, whole seconds rounded
// down to an even number.
double DaysOf(fs::file_time_type time) {
    const std::time_t seconds =
        system_clock::to_time_t(time_point_cast<system_clock::duration>(file_clock::to_sys(time)));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const sys_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec / 2 * 2;
    return static_cast<double>((day - kDayZero).count()) + secondOfDay / kSecondsPerDay;
}

// Stored times a file time can hold everywhere: the years 1900 to 2199.
constexpr double kEarliestDay =
    static_cast<double>((sys_days{1900y / January / 1} - kDayZero).count());
constexpr double kLatestDay =
    static_cast<double>((sys_days{2200y / January / 1} - kDayZero).count());

// The file time of a stored local time; nullopt for one outside the years above (the
// store is outside input: a stored value may be anything).
std::optional<fs::file_time_type> FileTimeOf(double days) {
    if (!std::isfinite(days) || days < kEarliestDay || days >= kLatestDay) return std::nullopt;
    const double whole = std::floor(days);
    const auto secondOfDay = static_cast<int>(std::lround((days - whole) * kSecondsPerDay));
    const year_month_day date{kDayZero + sys_days::duration{static_cast<int>(whole)}};
    std::tm local{};
    local.tm_year = static_cast<int>(date.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    local.tm_sec = secondOfDay;  // mktime carries seconds past 59 into minutes and hours
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return file_clock::from_sys(system_clock::from_time_t(seconds));
}

struct EntryHeader {
    std::array<std::uint8_t, memolayout::kHeaderSize> bytes{};

    std::int32_t Id() const { return layout::GetI32(&bytes[memolayout::kId]); }
    std::int32_t Size() const { return layout::GetI32(&bytes[memolayout::kSize]); }
    bool Present() const { return bytes[memolayout::kState] == memolayout::kPresent; }
    std::string Extension() const {
        std::string ext;
        for (std::size_t i = 0; i < memolayout::kFileExtSize; ++i) {
            const auto c = bytes[memolayout::kFileExt + i];
            if (c == 0) break;
            ext += static_cast<char>(c);
        }
        return ext;
    }
    double Days() const {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(bytes[memolayout::kTime + i]) << (8 * i);
        return std::bit_cast<double>(bits);
    }
};

EntryHeader MakeHeader(std::int32_t id, const std::string& ext, std::int32_t size, double days) {
    EntryHeader header;
    layout::PutI32(&header.bytes[memolayout::kId], id);
    std::memcpy(&header.bytes[memolayout::kFileExt], ext.data(),
                std::min(ext.size(), memolayout::kFileExtSize));
    header.bytes[memolayout::kState] = memolayout::kPresent;
    layout::PutI32(&header.bytes[memolayout::kSize], size);
    const auto bits = std::bit_cast<std::uint64_t>(days);
    for (std::size_t i = 0; i < 8; ++i)
        header.bytes[memolayout::kTime + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return header;
}

struct Found {
    std::int64_t offset = 0;  // of the entry header
    EntryHeader header;
};

enum class ScanEnd { kFound, kNotThere, kDamaged, kUnreadable };

// Walks the entries from `from` (the start, or the end of an entry), giving `visit` each
// header and its offset until it answers true (kFound). The end comes where fewer than a
// header's bytes are left.
template <typename Visit>
ScanEnd Walk(TableFile& store, Visit visit, std::int64_t from = 0) {
    const auto size = store.Size();
    if (!size) return ScanEnd::kUnreadable;
    for (std::int64_t at = from;;) {
        EntryHeader header;
        if (*size - at < static_cast<std::int64_t>(header.bytes.size())) return ScanEnd::kNotThere;
        if (store.ReadAt(at, header.bytes.data(), header.bytes.size()) != header.bytes.size())
            return ScanEnd::kUnreadable;
        const std::int64_t dataEnd =
            at + static_cast<std::int64_t>(memolayout::kHeaderSize) + header.Size();
        if (header.Size() < 0 || dataEnd > *size) return ScanEnd::kDamaged;
        if (visit(at, header)) return ScanEnd::kFound;
        at = dataEnd;
    }
}

// The first present entry with `id`.
MemoResult Find(TableFile& store, std::int32_t id, Found& found) {
    const ScanEnd scan = Walk(store, [&](std::int64_t at, const EntryHeader& header) {
        if (header.Id() != id || !header.Present()) return false;
        found = {at, header};
        return true;
    });
    return scan == ScanEnd::kFound      ? MemoResult::kDone
           : scan == ScanEnd::kNotThere ? MemoResult::kNotThere
                                        : MemoResult::kFailed;
}

// The entries read from the start of the store, and where the last of them ends.
ScanEnd MeasureEntries(TableFile& store, MemoExtent& extent) {
    const auto size = store.Size();
    if (!size) return ScanEnd::kUnreadable;
    extent = {0, 0, *size};
    return Walk(store, [&](std::int64_t at, const EntryHeader& header) {
        ++extent.entries;
        extent.wholeBytes = at + static_cast<std::int64_t>(memolayout::kHeaderSize) + header.Size();
        return false;
    });
}

// Whether `store` is `known`'s file and still holds its last entry where it was (its
// state aside, which a delete changes); what follows is then all that needs reading.
bool StillHolds(TableFile& store, const MemoStoreEnd& known) {
    const auto identity = store.Identity();
    const auto size = store.Size();
    if (!identity || *identity != known.file || !size || *size < known.end) return false;
    if (known.lastEntry < 0) return true;
    EntryHeader header;
    if (store.ReadAt(known.lastEntry, header.bytes.data(), header.bytes.size()) !=
        header.bytes.size())
        return false;
    header.bytes[memolayout::kState] = known.lastHeader[memolayout::kState];
    return header.bytes == known.lastHeader;
}

// The end of the entries of `store` and its last entry, read on from `known` where the
// store still holds it, else from the start; nullopt when the store cannot be read or
// holds bytes after its entries that are no whole entry, after which no entry could be
// read back.
std::optional<MemoStoreEnd> WholeEnd(TableFile& store, const std::optional<MemoStoreEnd>& known) {
    const auto identity = store.Identity();
    const auto size = store.Size();
    if (!identity || !size) return std::nullopt;
    MemoStoreEnd end = known && StillHolds(store, *known) ? *known : MemoStoreEnd{};
    end.file = *identity;
    const ScanEnd scan = Walk(
        store,
        [&](std::int64_t at, const EntryHeader& header) {
            end.lastEntry = at;
            end.lastHeader = header.bytes;
            end.end = at + static_cast<std::int64_t>(memolayout::kHeaderSize) + header.Size();
            return false;
        },
        end.end);
    if (scan == ScanEnd::kUnreadable || end.end != *size) return std::nullopt;
    return end;
}

// Copies `size` bytes from `from` at `fromOffset` to `to` at `toOffset`, in blocks.
bool CopyBytes(TableFile& from, std::int64_t fromOffset, TableFile& to, std::int64_t toOffset,
               std::int64_t size) {
    std::array<char, memolayout::kBlockSize> block{};
    for (std::int64_t done = 0; done < size;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(size - done, block.size()));
        if (from.ReadAt(fromOffset + done, block.data(), want) != want ||
            !to.WriteAt(toOffset + done, block.data(), want))
            return false;
        done += static_cast<std::int64_t>(want);
    }
    return true;
}

// A stored extension names nothing but an extension: no path, no control characters.
bool IsPlainExtension(const std::string& ext) {
    for (const char c : ext)
        if (static_cast<unsigned char>(c) < 32 || c == '/' || c == '\\' || c == ':' || c == '.')
            return false;
    return true;
}

// `name` with its extension (after the last "." of its last part) replaced by `ext`.
std::string WithExtension(const std::string& name, const std::string& ext) {
    const std::size_t part = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    const bool hasExt = dot != std::string::npos && (part == std::string::npos || dot > part);
    const std::string stem = hasExt ? name.substr(0, dot) : name;
    return ext.empty() ? stem : stem + "." + ext;
}

}  // namespace

MemoResult MemoStore::Store(std::int32_t id, const std::string& source,
                            std::optional<MemoStoreEnd>& known) const {
    const fs::path sourcePath = PathFromUtf8(source);
    if (Files().KindOf(sourcePath) != PathKind::kFile) return MemoResult::kNotThere;
    auto input = TableFile::Open(source, TableFile::Mode::kRead);
    if (!input) return MemoResult::kFailed;
    const std::optional<std::int64_t> length = input->Size();
    const auto time = Files().ModifiedAt(sourcePath);
    if (!length || !time || *length > INT32_MAX) return MemoResult::kFailed;

    auto store = TableFile::Open(path_, TableFile::Mode::kReadWrite);
    // Made only where there is none: a store that failed to open must not be emptied.
    if (!store) store = TableFile::Open(path_, TableFile::Mode::kCreateNew);
    const std::optional<MemoStoreEnd> whole = store ? WholeEnd(*store, known) : std::nullopt;
    known.reset();
    if (!whole) return MemoResult::kFailed;
    const std::int64_t end = whole->end;
    const std::string ext = sourcePath.extension().empty()
                                ? std::string()
                                : Utf8FromPath(sourcePath.extension()).substr(1);
    const EntryHeader header =
        MakeHeader(id, ext, static_cast<std::int32_t>(*length), DaysOf(*time));
    const bool stored =
        store->WriteAt(end, header.bytes.data(), header.bytes.size()) &&
        CopyBytes(*input, 0, *store, end + static_cast<std::int64_t>(memolayout::kHeaderSize),
                  *length);
    if (!stored) {
        // A half entry would misplace every later one: the store goes back to its length.
        store->Truncate(end);
        return MemoResult::kFailed;
    }
    known = MemoStoreEnd{whole->file, end, header.bytes,
                         end + static_cast<std::int64_t>(memolayout::kHeaderSize) + *length};
    return MemoResult::kDone;
}

MemoResult MemoStore::Extract(std::int32_t id, std::string& destination,
                              std::size_t capacity) const {
    auto store = TableFile::Open(path_, TableFile::Mode::kRead);
    if (!store) return MemoResult::kFailed;
    Found found;
    if (const MemoResult result = Find(*store, id, found); result != MemoResult::kDone)
        return result;
    const std::string ext = found.header.Extension();
    if (!IsPlainExtension(ext)) return MemoResult::kFailed;
    destination = WithExtension(destination, ext).substr(0, capacity);

    const fs::path target = PathFromUtf8(destination);
    auto temporary = CreateTemporaryBeside(target);
    if (!temporary) return MemoResult::kOutputFailed;
    const bool written =
        CopyBytes(*store, found.offset + static_cast<std::int64_t>(memolayout::kHeaderSize),
                  *temporary->file, 0, found.header.Size()) &&
        temporary->file->Close();
    temporary->file.reset();
    // The stored time is kept where it can be; the bytes are what matters.
    if (const auto time = FileTimeOf(found.header.Days()); written && time)
        Files().SetModifiedAt(temporary->path, *time);
    std::error_code error;
    if (written) error = Files().Rename(temporary->path, target);
    if (!written || error) {
        Files().Remove(temporary->path);
        return MemoResult::kOutputFailed;
    }
    return MemoResult::kDone;
}

MemoResult MemoStore::Delete(std::int32_t id) const {
    auto store = TableFile::Open(path_, TableFile::Mode::kReadWrite);
    if (!store) return MemoResult::kFailed;
    Found found;
    if (const MemoResult result = Find(*store, id, found); result != MemoResult::kDone)
        return result;
    found.header.bytes[memolayout::kState] = memolayout::kDeleted;
    return store->WriteAt(found.offset, found.header.bytes.data(), found.header.bytes.size())
               ? MemoResult::kDone
               : MemoResult::kFailed;
}

MemoResult MemoStore::List(std::vector<TMemoEntry>& entries) const {
    entries.clear();
    auto store = TableFile::Open(path_, TableFile::Mode::kRead);
    if (!store) return MemoResult::kFailed;
    const ScanEnd scan = Walk(*store, [&](std::int64_t, const EntryHeader& header) {
        entries.push_back(
            {header.Id(), header.Extension(), header.Size(), header.Days(), header.Present()});
        return false;
    });
    return scan == ScanEnd::kNotThere ? MemoResult::kDone : MemoResult::kFailed;
}

MemoResult MemoStore::Measure(MemoExtent& extent) const {
    auto store = TableFile::Open(path_, TableFile::Mode::kRead);
    if (!store)
        return Files().KindOf(PathFromUtf8(path_)) == PathKind::kNone ? MemoResult::kNotThere
                                                                      : MemoResult::kFailed;
    return MeasureEntries(*store, extent) == ScanEnd::kUnreadable ? MemoResult::kFailed
                                                                  : MemoResult::kDone;
}

MemoResult MemoStore::CutAfterWholeEntries(MemoExtent& extent) const {
    auto store = TableFile::Open(path_, TableFile::Mode::kReadWrite);
    if (!store) return MemoResult::kFailed;
    if (MeasureEntries(*store, extent) == ScanEnd::kUnreadable) return MemoResult::kFailed;
    if (extent.wholeBytes == extent.size) return MemoResult::kDone;
    return store->Truncate(extent.wholeBytes) && store->Sync() && store->Close()
               ? MemoResult::kDone
               : MemoResult::kFailed;
}

}  // namespace vkm::dbf
