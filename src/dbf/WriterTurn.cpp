#include "dbf/WriterTurn.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbf/DbfLayout.h"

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

// A file replaced again and again while a writer waits: after this many moves it gives up.
constexpr int kMostMoves = 16;

#ifdef _WIN32
constexpr bool kTurnBesideTable = true;
#else
constexpr bool kTurnBesideTable = false;
#endif

constexpr const char* kNoWritersLock =
    "Cannot take the writers' lock of the table (the file system may keep no locks, as a "
    "network mount with nolock): nothing is written";
constexpr const char* kReplaced = "Table file replaced since Open";

// The header and field descriptors of `file`, the bytes before its first record; empty
// when they cannot be read.
std::string LayoutOf(TableFile& file, std::uint16_t headerLength) {
    std::string bytes(headerLength, '\0');
    if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return {};
    return bytes;
}

}  // namespace

WriterTurn::WriterTurn(TqdDBF& table, Replaced replaced) : table_(table) {
    // A table opened for reading only never writes, so it never waits for writers.
    if (table_.writerTurns_++ > 0 || table_.FileReadOnly()) return;
    if (kTurnBesideTable && !TakeBesideTable(replaced)) return;
    for (int moves = 0;; ++moves) {
        TableFile* file = table_.tableFile_.get();
        if (!file) {
            opened_ = TableFile::Open(table_.fileName_, TableFile::Mode::kReadWrite);
            file = opened_.get();
        }
        if (!file) return;  // no table file to write
        if (!Take(file) || NameReachesHeld()) return;
        // Another file came under the name while we waited: a closed table's turn opens
        // it anew; an open table follows it only where the caller allows.
        Release();
        const bool follows = !table_.tableFile_ || (replaced == Replaced::kFollow && Follow());
        if (!follows || moves == kMostMoves) {
            if (replaced != Replaced::kSkip) table_.ReportError(kReplaced);
            mayWrite_ = false;
            return;
        }
    }
}

bool WriterTurn::Take(TableFile* file) {
    const auto identity = file->Identity();
    if (identity && Held().HeldHere(*identity)) {
        held_ = *identity;  // a write of this thread holds it: the lock flag keeps us apart
        return true;
    }
    if (!identity || !file->LockWriters()) {
        // The lock flag alone cannot keep two writers apart.
        table_.ReportError(kNoWritersLock);
        mayWrite_ = false;
        return false;
    }
    holder_ = file;
    held_ = *identity;
    Held().Add(held_);
    return true;
}

void WriterTurn::Release() {
    if (holder_) {
        Held().Remove(held_);
        holder_->UnlockWriters();
        holder_ = nullptr;
    }
}

bool WriterTurn::TakeBesideTable(Replaced replaced) {
    beside_ = TableFile::Open(table_.fileName_ + ".lck", TableFile::Mode::kCreate);
    const auto identity = beside_ ? beside_->Identity() : std::nullopt;
    if (identity && Held().HeldHere(*identity)) {
        beside_.reset();  // a write of this thread holds it: the lock flag keeps us apart
        return true;
    }
    bool locked = identity && beside_->TryLockWriters();
    if (identity && !locked) {
        // Another writer's turn, perhaps a pack's: waiting with the table open would keep
        // the pack from putting its new file in place.
        TableFile* open = table_.tableFile_.get();
        const auto closed = open ? open->Identity() : std::nullopt;
        const std::string layout = open ? LayoutOf(*open, table_.header_.HeaderLength()) : "";
        table_.tableFile_.reset();
        table_.headerFile_.reset();
        locked = beside_->LockWriters();
        if (open && !Reopen(closed.value_or(FileIdentity{}), layout, replaced)) {
            if (replaced != Replaced::kSkip) table_.ReportError(kReplaced);
            locked = mayWrite_ = false;
        }
    }
    if (!locked) {
        if (mayWrite_) table_.ReportError(kNoWritersLock);
        mayWrite_ = false;
        beside_.reset();
        return false;
    }
    besideHeld_ = *identity;
    Held().Add(besideHeld_);
    return true;
}

bool WriterTurn::Reopen(const FileIdentity& closed, const std::string& layout, Replaced replaced) {
    auto file = TableFile::Open(table_.fileName_, TableFile::Mode::kReadWrite);
    const auto identity = file ? file->Identity() : std::nullopt;
    const bool same = identity && *identity == closed;
    if ((same || replaced == Replaced::kFollow) && file && MoveTo(std::move(file), layout))
        return true;
    table_.ReleaseTable();  // the file it had is gone
    return false;
}

bool WriterTurn::NameReachesHeld() const {
    const auto named = TableFile::IdentityOf(table_.fileName_);
    return named && *named == held_;
}

bool WriterTurn::Follow() {
    auto file = TableFile::Open(table_.fileName_, TableFile::Mode::kReadWrite);
    return file &&
           MoveTo(std::move(file), LayoutOf(*table_.tableFile_, table_.header_.HeaderLength()));
}

bool WriterTurn::MoveTo(std::unique_ptr<TableFile> file, const std::string& opened) {
    const std::string layout = LayoutOf(*file, table_.header_.HeaderLength());
    // Count, date and lock flag may differ; the lengths and the fields may not.
    const auto fields = [](const std::string& bytes) {
        return bytes.substr(layout::kHeaderLength, 4) + bytes.substr(layout::kHeaderSize);
    };
    if (layout.empty() || opened.empty() || fields(layout) != fields(opened)) return false;
    std::unique_ptr<TableFile> headerFile;
    if (!file->IsRemote()) {
        headerFile = TableFile::Open(table_.fileName_, TableFile::Mode::kReadWrite);
        if (!headerFile) return false;
    }
    table_.tableFile_ = std::move(file);
    table_.headerFile_ = std::move(headerFile);
    std::copy_n(layout.begin(), layout::kHeaderSize, table_.header_.bytes.begin());
    table_.knownFileSize_ = 0;
    return true;
}

void WriterTurn::LetGoOfTable() {
    if (holder_ && holder_ == table_.tableFile_.get()) {
        Held().Remove(held_);
        holder_ = nullptr;  // closing the file lets go of its lock
    }
    table_.ReleaseTable();
}

WriterTurn::~WriterTurn() {
    Release();
    if (beside_) {
        Held().Remove(besideHeld_);
        beside_->UnlockWriters();
    }
    --table_.writerTurns_;
}

}  // namespace vkm::dbf
