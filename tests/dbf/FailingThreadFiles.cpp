/*
 * Passes every file operation on to the operating system, except one chosen call that is refused
 * without reaching it. Calls on the file system object and on the files it opens draw on one
 * shared count through Step, which answers false when the planned call comes up; the wrapper then
 * returns its own failure value. Counting starts when the failing thread first gets a writers'
 * lock, and other threads asking for such a lock are parked until released. Wrote and Remove
 * follow whether the failure was made good, which decides MustBeReported.
 */
#include "FailingThreadFiles.h"

#include <utility>

#include "dbf/DbfLayout.h"

namespace vkm::dbf::testing {

namespace {

// Wrote compares the failed call's name with these texts, so they serve as tags as well as
// messages.
constexpr const char* kFlagCleared = "the lock flag's clear";
constexpr const char* kEndMark = "the end mark";

std::error_code Refused() {
    return std::make_error_code(std::errc::io_error);
}

// What a write is, for the writes a writer must not fail in silence.
std::string WriteName(std::int64_t offset, const void* data, std::size_t size) {
    // -1 matches neither marker: a longer write that happens to cover the flag or end with the
    // mark is named by its offset alone.
    const int byte = size == 1 ? *static_cast<const unsigned char*>(data) : -1;
    if (offset == layout::kLockFlag && byte == 0) return kFlagCleared;
    if (byte == layout::kEndOfFile) return kEndMark;
    return "a write at " + std::to_string(offset);
}

}  // namespace

// Keeps a reference to the FailingThreadFiles that opened it, which must therefore outlive it.
class FailingThreadFile final : public TableFile {
  public:
    FailingThreadFile(FailingThreadFiles& files, std::unique_ptr<TableFile> file,
                      FileSystem::Path path)
        : files_(files), file_(std::move(file)), path_(std::move(path)) {}

    std::size_t ReadAt(std::int64_t offset, void* data, std::size_t size) override {
        return files_.Step() ? file_->ReadAt(offset, data, size) : 0;
    }
    bool WriteAt(std::int64_t offset, const void* data, std::size_t size) override {
        // The name is built before the write, and a refused Step skips the real write, so the
        // file's bytes stay as they were.
        const bool done =
            files_.Step(WriteName(offset, data, size)) && file_->WriteAt(offset, data, size);
        files_.Wrote(this, offset, size, done);
        written_ = written_ || done;
        return done;
    }
    std::optional<std::int64_t> Size() override {
        return files_.Step() ? file_->Size() : std::nullopt;
    }
    bool Truncate(std::int64_t size) override {
        const bool done = files_.Step() && file_->Truncate(size);
        written_ = written_ || done;
        return done;
    }
    bool Sync() override { return files_.Step() && file_->Sync(); }
    // A failed close lets go of the file all the same, as the system's does.
    bool Close() override {
        // Only the close of a file that was written or truncated through this object has to be
        // reported; losing the close of a file merely read costs no data.
        const bool closed = files_.Step(
            (written_ ? "the close of written " : "the close of ") + path_.filename().string(),
            written_);
        if (!closed && written_) files_.closeFailed_ = path_;
        // The real close stands first in the expression; the other way round, a refused call would
        // leave the file open.
        return file_->Close() && closed;
    }
    std::optional<FileIdentity> Identity() override {
        return files_.Step() ? file_->Identity() : std::nullopt;
    }
    bool LockWriters() override {
        // Another thread parks here before it reaches the system's lock. The failing thread's
        // first lock is itself uncounted, because counting starts only after it is taken.
        files_.AskedForLock(false);
        const bool taken = files_.Step() && file_->LockWriters();
        if (taken) files_.AskedForLock(true);
        return taken;
    }
    bool TryLockWriters() override {
        // A try that fails is not noted: it neither starts the count nor wakes
        // WaitForAnotherWriter.
        const bool taken = files_.Step() && file_->TryLockWriters();
        if (taken) files_.AskedForLock(true);
        return taken;
    }
    // Counted, but always made: the system's unlock of a lock its handle holds does not
    // fail (and on Windows a lock left held makes the handle's next lock wait for itself).
    void UnlockWriters() override {
        // The answer is ignored, so when k lands here Failed() turns true although the unlock is
        // made.
        files_.Step("an unlock");
        file_->UnlockWriters();
    }
    bool IsRemote() override { return file_->IsRemote(); }

  private:
    FailingThreadFiles& files_;
    std::unique_ptr<TableFile> file_;
    FileSystem::Path path_;
    bool written_ = false;
};

// With k = 0 nothing fails, since the first counted call is number 1.
FailingThreadFiles::FailingThreadFiles(std::int64_t k, std::function<void()> whileHeld)
    : failAt_(k), whileHeld_(std::move(whileHeld)) {}

bool FailingThreadFiles::Failed() const {
    return failed_;
}

bool FailingThreadFiles::MustBeReported() const {
    return mustBeReported_ || failedWrite_.has_value();
}

bool FailingThreadFiles::Step(const std::string& call, bool mustBeReported) {
    if (std::this_thread::get_id() != failing_ || !counting_) return true;
    // Exactly one call fails: with k = 3, calls 1 and 2 pass, 3 is refused, and 4 onwards pass
    // again.
    if (++calls_ != failAt_) return true;
    failed_ = true;
    failedCall_ = call;
    mustBeReported_ = mustBeReported;
    return false;
}

void FailingThreadFiles::Wrote(const void* file, std::int64_t offset, std::size_t size, bool done) {
    if (std::this_thread::get_id() != failing_ || !counting_) return;
    const Write write{file, offset, size};
    // Step has just counted this write, so calls_ equals failAt_ only for the planned failure. A
    // later write that succeeds at the same offset and size through the same file object clears
    // the note.
    if (!done && calls_ == failAt_ && (failedCall_ == kFlagCleared || failedCall_ == kEndMark))
        failedWrite_ = write;
    else if (done && failedWrite_ == write)
        failedWrite_.reset();
}

void FailingThreadFiles::AskedForLock(bool taken) {
    if (std::this_thread::get_id() != failing_) {
        std::unique_lock lock(mutex_);
        anotherAsked_ = true;
        changed_.notify_all();
        // The flag stays set once raised, so later lock requests pass straight through.
        changed_.wait(lock, [this] { return othersGo_; });
    } else if (taken && !counting_) {
        // Runs before counting_ is set, so its own file calls on this thread are not counted; a
        // writers' lock taken here through this object would run it again.
        whileHeld_();
        counting_ = true;
    }
}

void FailingThreadFiles::WaitForAnotherWriter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return anotherAsked_; });
}

void FailingThreadFiles::LetOthersGo() {
    const std::lock_guard guard(mutex_);
    othersGo_ = true;
    changed_.notify_all();
}

std::unique_ptr<TableFile> FailingThreadFiles::Open(const Path& path, TableFile::Mode mode) {
    if (!Step()) return nullptr;
    auto file = os_.Open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<FailingThreadFile>(*this, std::move(file), path);
}

std::optional<FileIdentity> FailingThreadFiles::IdentityOf(const Path& path) {
    return Step() ? os_.IdentityOf(path) : std::nullopt;
}

PathKind FailingThreadFiles::KindOf(const Path& path) {
    return Step() ? os_.KindOf(path) : PathKind::kNone;
}

std::error_code FailingThreadFiles::Rename(const Path& from, const Path& to) {
    return Step() ? os_.Rename(from, to) : Refused();
}

std::error_code FailingThreadFiles::Link(const Path& from, const Path& to) {
    return Step() ? os_.Link(from, to) : Refused();
}

std::error_code FailingThreadFiles::Remove(const Path& path) {
    // A refused removal leaves the file in place, so an earlier failed close still has to be
    // reported.
    if (!Step()) return Refused();
    const std::error_code error = os_.Remove(path);
    // A file whose close failed, thrown away: the failure is handled.
    if (!error && closeFailed_ && *closeFailed_ == path) mustBeReported_ = false;
    return error;
}

std::error_code FailingThreadFiles::MakeFolder(const Path& path) {
    return Step() ? os_.MakeFolder(path) : Refused();
}

std::vector<FileSystem::Path> FailingThreadFiles::List(const Path& folder) {
    // A refused listing looks the same to the caller as an empty folder.
    return Step() ? os_.List(folder) : std::vector<Path>{};
}

std::error_code FailingThreadFiles::SyncFile(const Path& path) {
    return Step() ? os_.SyncFile(path) : Refused();
}

std::error_code FailingThreadFiles::SyncFolder(const Path& folder) {
    return Step() ? os_.SyncFolder(folder) : Refused();
}

std::optional<FileSystem::Time> FailingThreadFiles::ModifiedAt(const Path& path) {
    return Step() ? os_.ModifiedAt(path) : std::nullopt;
}

std::error_code FailingThreadFiles::SetModifiedAt(const Path& path, Time time) {
    return Step() ? os_.SetModifiedAt(path, time) : Refused();
}

void FailingThreadFiles::CopyPermissions(const Path& from, const Path& to) {
    // Nothing is returned, so the caller cannot notice a refusal; only Failed() shows it.
    if (Step()) os_.CopyPermissions(from, to);
}

}  // namespace vkm::dbf::testing
