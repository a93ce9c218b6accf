#pragma once
// One writer's turn at a table: the writers' lock of the table file held for the object's
// life, so that testing and setting the lock flag, reading the count and writing the
// record are one step for every writer that takes turns (the header flag alone cannot
// make them one). Through the open table's handle or, for a closed table, a handle opened
// for the turn. Turns nest: an inner one, as Append's Post takes, adds nothing.
#include <memory>

#include "dbf/TableFile.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

class WriterTurn {
  public:
    explicit WriterTurn(TqdDBF& table);
    ~WriterTurn();
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    // False, reported, when the writers' lock cannot be had (the file system keeps no
    // locks, as an NFS mount with nolock), or when the table's name now reaches another
    // file than the one opened (replaced by a pack, say): a write would go to the old
    // file, or its header operations to the new one.
    bool MayWrite() const { return mayWrite_; }

  private:
    TqdDBF& table_;
    std::unique_ptr<TableFile> opened_;  // for a closed table
    TableFile* holder_ = nullptr;        // the handle holding the lock
    FileIdentity held_;                  // the file whose lock it holds
    bool mayWrite_ = true;
};

}  // namespace vkm::dbf
