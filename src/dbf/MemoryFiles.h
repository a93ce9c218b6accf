#pragma once
// A file layer in memory for tests and fuzzers, one thread at a time. It counts the calls
// made through it and can fail the k-th call of a kind, or crash after the k-th call:
// every later call fails, and Reboot makes the files what a disk would hold, with the
// writes not yet synced lost, torn or kept. A file's bytes reach the disk with Sync (or
// SyncFile); a folder's entries (new files, renames, removals) with SyncFolder.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "dbf/FileSystem.h"

namespace vkm::dbf {

class MemoryFiles final : public FileSystem {
  public:
    enum class Call {
        kOpen,
        kRead,
        kWrite,
        kSize,
        kTruncate,
        kSync,
        kClose,
        kLock,
        kRename,
        kLink,
        kRemove,
        kMakeFolder,
        kLook,  // what a path names: kind, identity, time, a folder's entries
        kAny,
    };
    // What a crash does to the writes not yet synced.
    enum class Unsynced { kLost, kTorn, kKept };

    // From now on, counted from 1: the k-th call of `kind` (of any kind with kAny) fails.
    void FailCall(Call kind, std::int64_t k);
    // From now on, counted from 1: every call after the k-th fails.
    void CrashAfter(std::int64_t k);
    // Calls made since the last FailCall, CrashAfter or Reboot.
    std::int64_t Calls() const { return calls_[static_cast<std::size_t>(Call::kAny)]; }
    // Whether a call failed as planned.
    bool Failed() const { return failed_; }
    // Every call works again, and the files are what the disk holds; handles open from
    // before are dead.
    void Reboot(Unsynced unsynced);
    // Everything as it stands reaches the disk (a test's starting files).
    void SyncAll();
    // The file layer's files made directly, on the disk at once (folders made as needed),
    // and read back; no call is counted.
    void Put(const Path& path, const std::string& bytes);
    std::optional<std::string> Get(const Path& path) const;
    // The files answer IsRemote true, as on a network file system.
    void SetRemote(bool remote) { remote_ = remote; }

    std::unique_ptr<TableFile> Open(const Path& path, TableFile::Mode mode) override;
    std::optional<FileIdentity> IdentityOf(const Path& path) override;
    PathKind KindOf(const Path& path) override;
    std::error_code Rename(const Path& from, const Path& to) override;
    std::error_code Link(const Path& from, const Path& to) override;
    std::error_code Remove(const Path& path) override;
    std::error_code MakeFolder(const Path& path) override;
    std::vector<Path> List(const Path& folder) override;
    std::error_code SyncFile(const Path& path) override;
    std::error_code SyncFolder(const Path& folder) override;
    std::optional<Time> ModifiedAt(const Path& path) override;
    std::error_code SetModifiedAt(const Path& path, Time time) override;
    void CopyPermissions(const Path& from, const Path& to) override;

    struct Node;  // one file's bytes

  private:
    friend class MemoryFile;
    using Entries = std::map<std::string, std::shared_ptr<Node>, std::less<>>;

    // Counts a call; false when it is to fail.
    bool Step(Call kind);
    std::shared_ptr<Node> Find(const Path& path) const;
    bool FolderExists(const std::string& key) const;
    void Touch(Node& node);

    Entries entries_;  // the files by name, as the process sees them
    Entries durable_;  // the files by name, as the disk holds them
    std::set<std::string> folders_;
    std::array<std::int64_t, static_cast<std::size_t>(Call::kAny) + 1> calls_{};
    std::optional<Call> failKind_;
    std::int64_t failAt_ = 0;
    std::optional<std::int64_t> crashAfter_;
    bool failed_ = false;
    bool remote_ = false;
    std::uint64_t nextFile_ = 1;
    std::uint64_t generation_ = 0;  // raised by Reboot: older handles are dead
    std::int64_t clock_ = 0;        // seconds of modification times
};

}  // namespace vkm::dbf
