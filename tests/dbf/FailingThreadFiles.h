#pragma once
// The operating system's files with one thread's calls failing on demand: a writer that
// fails while another writer, on another thread, waits for its turn.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "dbf/OsFiles.h"

namespace vkm::dbf::testing {

class FailingThreadFiles final : public FileSystem {
  public:
    // The thread making this object is the failing writer. The first time it takes a
    // writers' lock, `whileHeld` runs (it starts the other writer and waits for it to
    // wait); from then on the k-th call of the failing writer, counted from 1, fails.
    FailingThreadFiles(std::int64_t k, std::function<void()> whileHeld);

    // Whether the planned failure happened.
    bool Failed() const;
    // Whether the writer must report it: the close of a file it wrote and kept failed, or
    // the write of the end mark or of the lock flag's clear failed and was not made again.
    // The failed call, as "the end mark" or "a write at 32".
    bool MustBeReported() const;
    const std::string& FailedCall() const { return failedCall_; }
    // Returns once a thread other than the failing writer asks for a writers' lock. That
    // thread waits, before it asks the system, until LetOthersGo: the failing writer's
    // calls are then the same in every run.
    void WaitForAnotherWriter();
    void LetOthersGo();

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

  private:
    friend class FailingThreadFile;
    // Counts a call of the failing writer once the other waits; false when it is to fail,
    // noted as `call`, which the writer must report where `mustBeReported`.
    bool Step(const std::string& call = "a call to the file layer", bool mustBeReported = false);
    // A write of the failing writer through `file` went through (`done`) or failed.
    void Wrote(const void* file, std::int64_t offset, std::size_t size, bool done);
    // A writers' lock was asked for (`taken`: and had) on the calling thread.
    void AskedForLock(bool taken);

    OsFileSystem os_;
    const std::thread::id failing_ = std::this_thread::get_id();
    const std::int64_t failAt_;
    std::function<void()> whileHeld_;
    std::int64_t calls_ = 0;
    bool counting_ = false;
    bool failed_ = false;
    std::string failedCall_;
    bool mustBeReported_ = false;
    struct Write {
        const void* file;
        std::int64_t offset;
        std::size_t size;
        bool operator==(const Write&) const = default;
    };
    std::optional<Write> failedWrite_;  // until it is made again
    std::optional<Path> closeFailed_;   // a written file, until it is removed
    std::mutex mutex_;
    std::condition_variable changed_;
    bool anotherAsked_ = false;
    bool othersGo_ = false;
};

}  // namespace vkm::dbf::testing
