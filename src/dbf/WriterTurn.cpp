#include "dbf/WriterTurn.h"

namespace vkm::dbf {

WriterTurn::WriterTurn(TqdDBF& table) : table_(table) {
    // A table opened for reading only never writes, so it never waits for writers.
    if (table_.writerTurns_++ > 0 || table_.FileReadOnly()) return;
    TableFile* file = table_.tableFile_.get();
    if (!file) {
        opened_ = TableFile::Open(table_.fileName_, TableFile::Mode::kReadWrite);
        file = opened_.get();
    }
    // Where the file system keeps no such locks, the lock flag is all there is.
    if (file && file->LockWriters()) holder_ = file;
    if (table_.tableFile_) {
        const auto opened = table_.tableFile_->Identity();
        const auto named = TableFile::IdentityOf(table_.fileName_);
        sameFile_ = !opened || (named && *named == *opened);
        if (!sameFile_) table_.ReportError("Table file replaced since Open");
    }
}

WriterTurn::~WriterTurn() {
    if (holder_) holder_->UnlockWriters();
    --table_.writerTurns_;
}

}  // namespace vkm::dbf
