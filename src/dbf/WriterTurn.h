#pragma once
// One writer's turn at a table: the writers' lock of the table file held for the object's
// life, so that testing and setting the lock flag, reading the count and writing the
// record are one step for every writer that takes turns (the header flag alone cannot
// make them one). Through the open table's handle or, for a closed table, a handle opened
// for the turn. Turns nest: an inner one, as Append's Post takes, adds nothing.
//
// Windows cannot replace a file that any handle holds open, so there a writer first takes
// its turn on a lock file beside the table (the table's name with ".lck"), which no pack
// replaces, and waits for it with the table's files closed; pack holds that turn until the
// new files are in place. A writer that waited opens the table again by name.
#include <memory>
#include <string>

#include "dbf/TableFile.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

class WriterTurn {
  public:
    // What a turn does when the table's name reaches another file than the open table's
    // (a pack put a new one in place): refuse; refuse without a report, for a write the
    // old file no longer needs (its end mark); or, for a write that depends on no record
    // number (a new record at the end), move to the new file when its fields are the
    // same and wait for its turn there.
    enum class Replaced { kRefuse, kSkip, kFollow };
    explicit WriterTurn(TqdDBF& table, Replaced replaced = Replaced::kRefuse);
    ~WriterTurn();
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    // False, reported, when the writers' lock cannot be had (the file system keeps no
    // locks, as an NFS mount with nolock), or when the table's name now reaches another
    // file than the one opened (replaced by a pack, say): a write would go to the old
    // file, or its header operations to the new one.
    bool MayWrite() const { return mayWrite_; }

    // The table's file is closed and this turn keeps the writers out without it (on
    // Windows, on the lock file beside the table; elsewhere the table's lock goes with
    // its file): for a pack that puts new files in place of a table it has to close first.
    void LetGoOfTable();

  private:
    // The turn on the lock file beside the table; false, reported, when it cannot be had.
    // While another holds it, the open table's files are closed and then opened again.
    bool TakeBesideTable(Replaced replaced);
    // Opens the table again by name after a wait with its files closed: the same file, or,
    // for kFollow, a new one of the same layout. False when it cannot; the table is then
    // closed.
    bool Reopen(const FileIdentity& closed, const std::string& layout, Replaced replaced);
    // Takes the writers' lock of the file the turn writes through; false, reported, when
    // it cannot.
    bool Take(TableFile* file);
    void Release();
    // Whether the table's name still reaches the file whose lock is held.
    bool NameReachesHeld() const;
    // The open table moves to the file its name reaches now; false when that file cannot
    // be opened or has another layout.
    bool Follow();
    // Makes `file` the open table's file when its fields are those of `layout`, the bytes
    // before the first record of the file the table had.
    bool MoveTo(std::unique_ptr<TableFile> file, const std::string& layout);

    TqdDBF& table_;
    std::unique_ptr<TableFile> opened_;  // for a closed table
    TableFile* holder_ = nullptr;        // the handle holding the lock
    FileIdentity held_;                  // the file whose lock it holds
    bool mayWrite_ = true;
    std::unique_ptr<TableFile> beside_;  // the lock file, while its turn is held
    FileIdentity besideHeld_;
};

}  // namespace vkm::dbf
