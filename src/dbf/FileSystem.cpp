// The file layer in use, and the engine's file functions for tools, through it.
#include "dbf/FileSystem.h"

#include <algorithm>
#include <atomic>

#include "dbf/OsFiles.h"

namespace vkm::dbf {
namespace {

// Both statics are built on the first call, so the layer is ready even for code that runs during
// static initialization. The atomic covers the swap of the pointer only, not files already opened
// through the old layer.
std::atomic<FileSystem*>& InUse() {
    static OsFileSystem system;
    static std::atomic<FileSystem*> inUse{&system};
    return inUse;
}

// Copies in blocks of this many bytes.
constexpr std::size_t kCopyBlock = 1 << 20;

}  // namespace

FileSystem& Files() {
    return *InUse().load();
}

// The exchange hands back the layer it displaced, so nested objects work as long as they end in
// reverse order. Only the address is kept: the new layer must outlive this object.
UsingFiles::UsingFiles(FileSystem& files) : previous_(InUse().exchange(&files)) {}

UsingFiles::~UsingFiles() {
    InUse().store(previous_);
}

// Two missing files both give an empty identity, and two empty optionals compare equal; the first
// test keeps them from counting as one file.
bool SameFile(const FileSystem::Path& a, const FileSystem::Path& b) {
    const auto identity = Files().IdentityOf(a);
    return identity && identity == Files().IdentityOf(b);
}

// The char8_t string makes the path read the bytes as UTF-8; a plain std::string would be taken in
// the platform's narrow encoding, on Windows a code page.
std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& Path) {
    const std::u8string text = Path.u8string();
    return std::string(text.begin(), text.end());
}

std::unique_ptr<TableFile> TableFile::Open(const std::string& utf8Path, Mode mode) {
    return Files().Open(PathFromUtf8(utf8Path), mode);
}

std::optional<FileIdentity> TableFile::IdentityOf(const std::string& utf8Path) {
    return Files().IdentityOf(PathFromUtf8(utf8Path));
}

// Each step runs only if the one before succeeded. False does not prove that the old file is still
// there: when only the folder's sync fails, the rename has already happened.
bool ReplaceDurably(const std::filesystem::path& From, const std::filesystem::path& To,
                    std::error_code& Error) {
    Error = Files().SyncFile(From);
    if (!Error) Error = Files().Rename(From, To);
    if (!Error) {
        // A bare file name has an empty parent path, so the current folder stands in for it.
        const auto folder = To.has_parent_path() ? To.parent_path() : ".";
        Error = Files().SyncFolder(folder);
    }
    return !Error;
}

PathKind KindOfPath(const std::filesystem::path& Path) {
    return Files().KindOf(Path);
}

std::optional<std::int64_t> FileSizeOf(const std::filesystem::path& Path) {
    const auto file = Files().Open(Path, TableFile::Mode::kRead);
    return file ? file->Size() : std::nullopt;
}

std::string ReadFileBytes(const std::filesystem::path& Path, std::int64_t Offset,
                          std::size_t Size) {
    const auto file = Files().Open(Path, TableFile::Mode::kRead);
    std::string bytes(file ? Size : 0, '\0');
    // Cut to what was read: 32 bytes asked at offset 90 of a 100-byte file give 10. An unopened
    // file gives an empty string, just as a read at the end does.
    if (file) bytes.resize(file->ReadAt(Offset, bytes.data(), Size));
    return bytes;
}

bool CopyToNewFile(const std::filesystem::path& From, const std::filesystem::path& To,
                   std::error_code& Error) {
    Error = {};
    const auto from = Files().Open(From, TableFile::Mode::kRead);
    const auto size = from ? from->Size() : std::nullopt;
    if (!size) {
        Error = std::make_error_code(std::errc::io_error);
        return false;
    }
    auto to = Files().Open(To, TableFile::Mode::kCreateNew);
    if (!to) {
        // Open gives no reason for failing, so the target is looked at afterwards to tell a name
        // already taken from other errors.
        Error = KindOfPath(To) != PathKind::kNone ? std::make_error_code(std::errc::file_exists)
                                                  : std::make_error_code(std::errc::io_error);
        return false;
    }
    // No larger than the file: a small one copies small.
    std::string block(static_cast<std::size_t>(std::clamp<std::int64_t>(
                          *size, 1, static_cast<std::int64_t>(kCopyBlock))),
                      '\0');
    // An empty source skips the loop and still counts as copied.
    bool copied = true;
    for (std::int64_t done = 0; copied && done < *size;) {
        const std::size_t got = from->ReadAt(done, block.data(), block.size());
        // A read of nothing before the measured size is reached, as when the source shrinks
        // meanwhile, fails the copy instead of looping forever.
        copied = got > 0 && to->WriteAt(done, block.data(), got);
        done += static_cast<std::int64_t>(got);
    }
    copied = copied && to->Sync() && to->Close();
    // Let go before the removal below, since a failed step skips Close and Windows may refuse to
    // remove an open file.
    to.reset();
    if (!copied) {
        Error = std::make_error_code(std::errc::io_error);
        Files().Remove(To);  // ours: it was just made
    }
    return copied;
}

bool MakeFolder(const std::filesystem::path& Path, std::error_code& Error) {
    Error = Files().MakeFolder(Path);
    return !Error;
}

bool LinkFile(const std::filesystem::path& From, const std::filesystem::path& To,
              std::error_code& Error) {
    Error = Files().Link(From, To);
    return !Error;
}

// Unlike ReplaceDurably, this syncs neither the file nor the folder.
bool RenamePath(const std::filesystem::path& From, const std::filesystem::path& To,
                std::error_code& Error) {
    Error = Files().Rename(From, To);
    return !Error;
}

// Goes depth first, because Remove takes a folder only once it is empty. Failures are not
// reported.
void RemovePath(const std::filesystem::path& Path) {
    if (Files().KindOf(Path) == PathKind::kFolder)
        for (const auto& name : Files().List(Path)) RemovePath(Path / name);
    Files().Remove(Path);
}

void CopyPermissions(const std::filesystem::path& From, const std::filesystem::path& To) {
    Files().CopyPermissions(From, To);
}

}  // namespace vkm::dbf
