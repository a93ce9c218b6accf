/*
 * Holds each file as byte strings in a shared node, with one map of names as the process sees them
 * and another as a disk would hold them. Calls through the file system and through open handles
 * pass Step, which counts them and decides whether they fail. A write or truncation changes a
 * node's data at once and is logged until a sync copies the data to the synced bytes; names become
 * durable separately, through SyncFolder. Reboot rebuilds the process's view from the durable
 * names and synced bytes, and raises the generation so that handles opened before it stop working.
 */
#include "dbf/MemoryFiles.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

namespace vkm::dbf {

// One file: its bytes as the process sees them, as the disk holds them, and the changes
// made since (a write's bytes at an offset, or a truncation to a size).
struct MemoryFiles::Node {
    // With truncatedTo set, the change is a truncation and offset and bytes are ignored.
    struct Change {
        std::int64_t offset = 0;
        std::string bytes;
        std::optional<std::int64_t> truncatedTo;
    };
    // Belongs to the node, not to a name, so a renamed file keeps its identity and linked names
    // share one.
    std::uint64_t id = 0;
    std::string data;
    std::string synced;
    // In the order they were made: a torn Reboot replays a leading part of them onto `synced`.
    std::vector<Change> unsynced;
    FileSystem::Time modified{};
    // The address of the handle that holds the writers' lock; it is only compared, never followed.
    const void* lockHolder = nullptr;

    // Works on the bytes it is given: `data` when a change is recorded, `synced` when a torn
    // Reboot replays it. A truncation to a larger size grows the file with zero bytes.
    void Apply(const Change& change, std::string& bytes) const {
        if (change.truncatedTo) {
            bytes.resize(static_cast<std::size_t>(*change.truncatedTo));
            return;
        }
        const auto end = static_cast<std::size_t>(change.offset) + change.bytes.size();
        // A write past the end fills the gap with zeros: 2 bytes written at offset 5 of a 3-byte
        // file make it 7 bytes long, with bytes 3 and 4 zero.
        if (bytes.size() < end) bytes.resize(end);
        std::memcpy(bytes.data() + change.offset, change.bytes.data(), change.bytes.size());
    }
    void Record(const Change& change) {
        Apply(change, data);
        unsynced.push_back(change);
    }
    void Sync() {
        synced = data;
        // The log must hold only what `synced` lacks, or a torn Reboot would apply old changes
        // over newer bytes.
        unsynced.clear();
    }
};

namespace {

std::error_code Error(std::errc code) {
    return std::make_error_code(code);
}

#ifdef _WIN32
// Windows paths always go through the path library (drives, both separators, wide names).
const std::string* SpelledKey(const FileSystem::Path&) {
    return nullptr;
}

std::string ParentOf(const std::string& key) {
    return FileSystem::Path(key).parent_path().generic_string();
}
#else
// The path as spelled where that is a key already: "/" followed by names, none of them
// empty, "." or "..". Most paths are, and are taken without the path library's parsing,
// which costs the fuzzers an allocation per name part.
const std::string* SpelledKey(const FileSystem::Path& path) {
    const std::string& text = path.native();
    if (text.empty() || text.front() != '/') return nullptr;
    // Each name after a separator; "/" alone has none.
    for (std::size_t at = 1; text.size() > 1 && at <= text.size();) {
        // For the last name find gives npos, which min turns into the text's size; `at` then
        // passes the end and the loop stops.
        const std::size_t end = std::min(text.find('/', at), text.size());
        const std::string_view name = std::string_view(text).substr(at, end - at);
        // A trailing separator is caught here too: in "/a/" the second round starts at 3, the
        // text's size, and finds an empty name.
        if (name.empty() || name == "." || name == "..") return nullptr;
        at = end + 1;
    }
    // Points into `path` itself, so it is valid only as long as that path is.
    return &text;
}

// A key's folder: the part before its last separator.
std::string ParentOf(const std::string& key) {
    // The minimum of 1 keeps the root's separator: "/a/b" gives "/a", while "/a" gives "/" and not
    // an empty string.
    return key.substr(0, std::max<std::size_t>(key.rfind('/'), 1));
}
#endif

// A path as a key: absolute (a relative path starts at the root), normal, no trailing
// separator.
std::string KeyOf(const FileSystem::Path& path) {
    if (const std::string* key = SpelledKey(path)) return *key;
    // Joining to "/" roots a relative path and leaves an absolute one as it is, so "a/../b"
    // becomes "/b".
    std::string key = (FileSystem::Path("/") / path).lexically_normal().generic_string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

// The key of `path` without a copy where the path is one as spelled; else made in `made`.
std::string_view KeyIn(const FileSystem::Path& path, std::string& made) {
    // The view refers to `path` or to `made`, so both must outlive its use.
    if (const std::string* key = SpelledKey(path)) return *key;
    made = KeyOf(path);
    return made;
}

}  // namespace

// An open handle on a node. It shares ownership of the node, so it goes on reading and writing the
// same bytes after the file's name is removed, renamed or given to another file. It refers to its
// MemoryFiles, which must outlive the calls made through it.
class MemoryFile final : public TableFile {
  public:
    MemoryFile(MemoryFiles& files, std::shared_ptr<MemoryFiles::Node> node, bool writable)
        : files_(files),
          node_(std::move(node)),
          writable_(writable),
          generation_(files.generation_) {}
    ~MemoryFile() override { Release(); }

    std::size_t ReadAt(std::int64_t offset, void* data, std::size_t size) override {
        // Step comes first, so a call with a negative offset is still counted. A failed read
        // returns 0, just as a read at the end of the file does.
        if (!Step(MemoryFiles::Call::kRead) || offset < 0) return 0;
        const auto at = static_cast<std::size_t>(offset);
        // Also keeps the subtraction below from wrapping round when the offset lies past the end.
        if (at >= node_->data.size()) return 0;
        const std::size_t got = std::min(size, node_->data.size() - at);
        std::memcpy(data, node_->data.data() + at, got);
        return got;
    }
    bool WriteAt(std::int64_t offset, const void* data, std::size_t size) override {
        if (!Step(MemoryFiles::Call::kWrite) || !writable_ || offset < 0) return false;
        node_->Record({offset, std::string(static_cast<const char*>(data), size), std::nullopt});
        files_.Touch(*node_);
        return true;
    }
    std::optional<std::int64_t> Size() override {
        if (!Step(MemoryFiles::Call::kSize)) return std::nullopt;
        return static_cast<std::int64_t>(node_->data.size());
    }
    bool Truncate(std::int64_t size) override {
        if (!Step(MemoryFiles::Call::kTruncate) || !writable_ || size < 0) return false;
        node_->Record({0, {}, size});
        files_.Touch(*node_);
        return true;
    }
    bool Sync() override {
        if (!Step(MemoryFiles::Call::kSync)) return false;
        node_->Sync();
        return true;
    }
    bool Close() override {
        // The handle is closed and its lock given up even when the call fails as planned. A second
        // Close returns false and is not counted.
        const bool closed = Step(MemoryFiles::Call::kClose);
        Release();
        return closed;
    }
    std::optional<FileIdentity> Identity() override {
        if (!Step(MemoryFiles::Call::kLook)) return std::nullopt;
        return FileIdentity{1, node_->id};
    }
    // One thread cannot wait for itself: a lock another handle holds is refused.
    bool LockWriters() override {
        if (!Step(MemoryFiles::Call::kLock)) return false;
        // Locking again through the same handle succeeds, but no depth is kept: one unlock frees
        // the lock.
        if (node_->lockHolder != nullptr && node_->lockHolder != this) return false;
        node_->lockHolder = this;
        return true;
    }
    bool TryLockWriters() override { return LockWriters(); }
    void UnlockWriters() override {
        // When the call fails as planned the lock stays held, until a later unlock, Close, the
        // handle's destruction or Reboot.
        if (Step(MemoryFiles::Call::kLock) && node_->lockHolder == this)
            node_->lockHolder = nullptr;
    }
    bool IsRemote() override { return files_.remote_; }

  private:
    bool Step(MemoryFiles::Call kind) {
        // The order matters: a closed handle, or one from before a Reboot, fails without adding to
        // the counts.
        return open_ && generation_ == files_.generation_ && files_.Step(kind);
    }
    // Does not pass Step, so a planned failure cannot keep the lock held. Running it again, as the
    // destructor does after Close, changes nothing.
    void Release() {
        if (open_ && node_->lockHolder == this) node_->lockHolder = nullptr;
        open_ = false;
    }

    MemoryFiles& files_;
    std::shared_ptr<MemoryFiles::Node> node_;
    bool writable_;
    std::uint64_t generation_;
    bool open_ = true;
};

// Replaces any earlier plan and restarts the counts. FailCall(Call::kWrite, 2) lets the first
// write through, fails the second and lets the third through again.
void MemoryFiles::FailCall(Call kind, std::int64_t k) {
    calls_.fill(0);
    failKind_ = kind;
    failAt_ = k;
    crashAfter_.reset();
    failed_ = false;
}

// With k = 0 even the next call fails.
void MemoryFiles::CrashAfter(std::int64_t k) {
    calls_.fill(0);
    failKind_.reset();
    crashAfter_ = k;
    failed_ = false;
}

// Each call raises two counts, the total under kAny and that of its own kind, and a failing call
// is counted as well. After CrashAfter(3), calls 1 to 3 pass and every call from the fourth on
// fails until the plan is replaced or Reboot runs.
bool MemoryFiles::Step(Call kind) {
    const std::int64_t call = ++calls_[static_cast<std::size_t>(Call::kAny)];
    const std::int64_t ofKind = ++calls_[static_cast<std::size_t>(kind)];
    const bool fails = (crashAfter_ && call > *crashAfter_) ||
                       (failKind_ == Call::kAny && call == failAt_) ||
                       (failKind_ == kind && ofKind == failAt_);
    failed_ = failed_ || fails;
    return !fails;
}

void MemoryFiles::Reboot(Unsynced unsynced) {
    // New names not yet synced disappear, and names removed or renamed without a SyncFolder come
    // back. Folders have no durable copy, so folders_ stays as it is.
    entries_ = durable_;
    for (auto& [key, node] : entries_) {
        if (unsynced == Unsynced::kTorn && !node->unsynced.empty()) {
            // The first half of the changes reached the disk, and half of the next one.
            const std::size_t whole = node->unsynced.size() / 2;
            // With 5 logged changes, numbers 0 and 1 are applied whole and number 2 is torn; with
            // a single one, it is the torn one.
            for (std::size_t i = 0; i < whole; ++i) node->Apply(node->unsynced[i], node->synced);
            Node::Change torn = node->unsynced[whole];
            // Rounds down, so 7 bytes leave 3. A truncation has no bytes to halve and is applied
            // in full.
            torn.bytes.resize(torn.bytes.size() / 2);
            node->Apply(torn, node->synced);
        }
        if (unsynced == Unsynced::kKept) node->synced = node->data;
        // For kLost this alone does the work: the data falls back to the last sync.
        node->data = node->synced;
        // A node linked under two names is met twice in this loop; the empty log keeps its changes
        // from being applied again.
        node->unsynced.clear();
        node->lockHolder = nullptr;
    }
    calls_.fill(0);
    failKind_.reset();
    crashAfter_.reset();
    failed_ = false;
    ++generation_;
}

void MemoryFiles::SyncAll() {
    for (auto& [key, node] : entries_) node->Sync();
    // Both maps then share the same nodes, so later writes still reach the disk's bytes only
    // through a sync.
    durable_ = entries_;
}

void MemoryFiles::Put(const Path& path, const std::string& bytes) {
    const std::string key = KeyOf(path);
    // Walks up to the root: "/a/b/c" adds "/a/b" and then "/a".
    for (Path folder = Path(key).parent_path(); folder != folder.root_path();
         folder = folder.parent_path())
        folders_.insert(folder.generic_string());
    // A fresh node even where the file exists: it gets a new identity, and handles already open
    // keep the old bytes.
    auto node = std::make_shared<Node>();
    node->id = nextFile_++;
    node->data = node->synced = bytes;
    Touch(*node);
    entries_[key] = durable_[key] = node;
}

std::optional<std::string> MemoryFiles::Get(const Path& path) const {
    const auto node = Find(path);
    if (!node) return std::nullopt;
    return node->data;
}

std::shared_ptr<MemoryFiles::Node> MemoryFiles::Find(const Path& path) const {
    std::string made;
    // The map's transparent comparison takes the view directly, so a path already spelled as a key
    // is looked up without a copy.
    const auto entry = entries_.find(KeyIn(path, made));
    return entry == entries_.end() ? nullptr : entry->second;
}

bool MemoryFiles::FolderExists(const std::string& key) const {
    // The root exists without being in folders_, which also keeps List from naming the root inside
    // itself.
    return key == "/" || folders_.count(key) != 0;
}

void MemoryFiles::Touch(Node& node) {
    using namespace std::chrono;
    static const Time kStart = file_clock::from_sys(
        time_point_cast<system_clock::duration>(sys_days{year{2024} / January / 1}));
    // The clock moves one second per change and not with real time, so runs repeat exactly: the
    // first change is stamped 2024-01-01 00:00:01. Reboot does not turn it back.
    node.modified = kStart + seconds(++clock_);
}

std::unique_ptr<TableFile> MemoryFiles::Open(const Path& path, TableFile::Mode mode) {
    if (!Step(Call::kOpen)) return nullptr;
    const std::string key = KeyOf(path);
    auto node = Find(path);
    using Mode = TableFile::Mode;
    const bool creates = mode == Mode::kCreate || mode == Mode::kCreateNew;
    // Refuses an existing file for kCreateNew, a missing one for modes that do not create, a
    // folder's name, and a file whose parent folder does not exist.
    if ((node && mode == Mode::kCreateNew) || (!node && !creates) || FolderExists(key) ||
        !FolderExists(ParentOf(key)))
        return nullptr;
    if (!node) {
        node = std::make_shared<Node>();
        node->id = nextFile_++;
        Touch(*node);
        // Only the process sees the new name; SyncFolder on its folder makes it durable.
        entries_[key] = node;
    } else if (mode == Mode::kCreate) {
        // Emptying an existing file is logged like any truncation, so the old bytes can return
        // after a Reboot. The node and its identity stay the same.
        node->Record({0, {}, 0});
        Touch(*node);
    }
    return std::make_unique<MemoryFile>(*this, node, mode != Mode::kRead);
}

std::optional<FileIdentity> MemoryFiles::IdentityOf(const Path& path) {
    // A planned failure gives the same answer as a missing file.
    const auto node = Step(Call::kLook) ? Find(path) : nullptr;
    if (!node) return std::nullopt;
    return FileIdentity{1, node->id};
}

PathKind MemoryFiles::KindOf(const Path& path) {
    if (!Step(Call::kLook)) return PathKind::kNone;
    if (Find(path)) return PathKind::kFile;
    return FolderExists(KeyOf(path)) ? PathKind::kFolder : PathKind::kNone;
}

std::error_code MemoryFiles::Rename(const Path& from, const Path& to) {
    if (!Step(Call::kRename)) return Error(std::errc::io_error);
    const auto node = Find(from);
    const std::string target = KeyOf(to);
    if (!node) return Error(std::errc::no_such_file_or_directory);
    if (FolderExists(target) || !FolderExists(ParentOf(target)))
        return Error(std::errc::is_a_directory);
    // Erasing before assigning keeps a file renamed to itself; the other order would remove it.
    // `node` keeps the bytes alive in between. A file already under the target name is replaced.
    entries_.erase(KeyOf(from));
    entries_[target] = node;
    return {};
}

std::error_code MemoryFiles::Link(const Path& from, const Path& to) {
    if (!Step(Call::kLink)) return Error(std::errc::io_error);
    const auto node = Find(from);
    const std::string target = KeyOf(to);
    if (!node) return Error(std::errc::no_such_file_or_directory);
    if (Find(to) || FolderExists(target)) return Error(std::errc::file_exists);
    if (!FolderExists(ParentOf(target))) return Error(std::errc::no_such_file_or_directory);
    // Both names now share one node, so a write through either shows in both.
    entries_[target] = node;
    return {};
}

std::error_code MemoryFiles::Remove(const Path& path) {
    if (!Step(Call::kRemove)) return Error(std::errc::io_error);
    const std::string key = KeyOf(path);
    // Only the name goes: open handles keep the node, and the durable entry stays until
    // SyncFolder.
    if (entries_.erase(key) != 0) return {};
    if (!FolderExists(key) || key == "/") return Error(std::errc::no_such_file_or_directory);
    // The added separator keeps "/ab" from counting as inside "/a".
    const std::string inside = key + "/";
    const auto within = [&inside](const std::string& name) { return name.rfind(inside, 0) == 0; };
    if (std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return within(e.first); }) ||
        std::any_of(folders_.begin(), folders_.end(), within))
        return Error(std::errc::directory_not_empty);
    folders_.erase(key);
    return {};
}

std::error_code MemoryFiles::MakeFolder(const Path& path) {
    if (!Step(Call::kMakeFolder)) return Error(std::errc::io_error);
    const std::string key = KeyOf(path);
    if (Find(path) || FolderExists(key)) return Error(std::errc::file_exists);
    if (!FolderExists(ParentOf(key))) return Error(std::errc::no_such_file_or_directory);
    folders_.insert(key);
    return {};
}

std::vector<FileSystem::Path> MemoryFiles::List(const Path& folder) {
    std::vector<Path> names;
    const std::string key = KeyOf(folder);
    // A failed call and a missing folder both give an empty list, like an empty folder.
    if (!Step(Call::kLook) || !FolderExists(key)) return names;
    for (const auto& [name, node] : entries_)
        if (ParentOf(name) == key) names.push_back(Path(name).filename());
    for (const auto& name : folders_)
        if (ParentOf(name) == key) names.push_back(Path(name).filename());
    return names;
}

std::error_code MemoryFiles::SyncFile(const Path& path) {
    if (!Step(Call::kSync)) return Error(std::errc::io_error);
    const auto node = Find(path);
    if (!node) return Error(std::errc::no_such_file_or_directory);
    // Makes the bytes durable but not the name: a new file also needs SyncFolder to survive a
    // Reboot.
    node->Sync();
    return {};
}

std::error_code MemoryFiles::SyncFolder(const Path& folder) {
    if (!Step(Call::kSync)) return Error(std::errc::io_error);
    const std::string key = KeyOf(folder);
    if (!FolderExists(key)) return Error(std::errc::no_such_file_or_directory);
    // Drops durable names that are gone from this folder, direct children only. After a rename
    // from "/a/x" to "/b/x", syncing "/b" alone leaves both names on the disk until "/a" is
    // synced.
    std::erase_if(durable_, [&](const auto& entry) {
        return ParentOf(entry.first) == key && entries_.count(entry.first) == 0;
    });
    // Makes names durable without their bytes: a new file whose data was never synced comes back
    // empty after Reboot with kLost.
    for (const auto& [name, node] : entries_)
        if (ParentOf(name) == key) durable_.insert_or_assign(name, node);
    return {};
}

std::optional<FileSystem::Time> MemoryFiles::ModifiedAt(const Path& path) {
    const auto node = Step(Call::kLook) ? Find(path) : nullptr;
    if (!node) return std::nullopt;
    return node->modified;
}

std::error_code MemoryFiles::SetModifiedAt(const Path& path, Time time) {
    // Counted as a write, but not logged: the new time survives a Reboot without a sync.
    const auto node = Step(Call::kWrite) ? Find(path) : nullptr;
    if (!node) return Error(std::errc::io_error);
    node->modified = time;
    return {};
}

// Nodes carry no permissions, so there is nothing to copy and no call is counted.
void MemoryFiles::CopyPermissions(const Path&, const Path&) {}

}  // namespace vkm::dbf
