#include "dbf/WriterTurn.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vkm::dbf {
namespace {

// The files whose writers' lock this process holds, each with the thread holding it. A
// second table object on the same thread (a handler writing the table while a write of
// it runs) must not wait for its own thread's lock: it goes on with the lock flag alone,
// which the running write holds. Another thread waits as another process would.
class HeldTurns {
  public:
    bool HeldHere(const FileIdentity& file) {
        const std::lock_guard guard(mutex_);
        return std::find(held_.begin(), held_.end(), Turn{file, std::this_thread::get_id()}) !=
               held_.end();
    }
    void Add(const FileIdentity& file) {
        const std::lock_guard guard(mutex_);
        held_.push_back({file, std::this_thread::get_id()});
    }
    void Remove(const FileIdentity& file) {
        const std::lock_guard guard(mutex_);
        const auto turn =
            std::find(held_.begin(), held_.end(), Turn{file, std::this_thread::get_id()});
        if (turn != held_.end()) held_.erase(turn);
    }

  private:
    using Turn = std::pair<FileIdentity, std::thread::id>;
    std::mutex mutex_;
    std::vector<Turn> held_;
};

HeldTurns& Held() {
    static HeldTurns held;
    return held;
}

}  // namespace

WriterTurn::WriterTurn(TqdDBF& table) : table_(table) {
    // A table opened for reading only never writes, so it never waits for writers.
    if (table_.writerTurns_++ > 0 || table_.FileReadOnly()) return;
    TableFile* file = table_.tableFile_.get();
    if (!file) {
        opened_ = TableFile::Open(table_.fileName_, TableFile::Mode::kReadWrite);
        file = opened_.get();
    }
    if (!file) return;  // no table file to write
    const auto identity = file->Identity();
    if (!identity || !Held().HeldHere(*identity)) {
        if (!identity || !file->LockWriters()) {
            // The lock flag alone cannot keep two writers apart.
            table_.ReportError(
                "Cannot take the writers' lock of the table (the file system may keep no "
                "locks, as a network mount with nolock): nothing is written");
            mayWrite_ = false;
            return;
        }
        holder_ = file;
        held_ = *identity;
        Held().Add(held_);
    }
    if (table_.tableFile_) {
        const auto named = TableFile::IdentityOf(table_.fileName_);
        mayWrite_ = named && *named == *identity;
        if (!mayWrite_) table_.ReportError("Table file replaced since Open");
    }
}

WriterTurn::~WriterTurn() {
    if (holder_) {
        Held().Remove(held_);
        holder_->UnlockWriters();
    }
    --table_.writerTurns_;
}

}  // namespace vkm::dbf
