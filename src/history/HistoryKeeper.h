#pragma once
// The history as the program keeps it for its run: opened at first use, every download and
// opened file stored right after its archive copy, and the download last stored linked to
// a site when the user saves it with that site chosen.
#include <QString>
#include <memory>

#include "core/Messages.h"
#include "data/DataSession.h"
#include "data/DownloadArchive.h"
#include "history/HistoryStore.h"

namespace vkm {

class HistoryKeeper {
  public:
    HistoryKeeper(Messages& messages, const DownloadArchive& archive)
        : messages_(messages), archive_(archive) {}

    // A connection string; empty means the SQLite file beside the archive folder.
    QString Location;

    // The history, opened at first use; nothing when it cannot be opened, which is told
    // once for the run.
    HistoryStore* Store();
    // Stores the complete records of `store`; a failure is told.
    void Keep(const DownloadStore& store);
    // Links the download last stored to the register entry `siteIndex` with the constants
    // now in use.
    void LinkChosenSite(const DataSession& session, int siteIndex);

  private:
    Messages& messages_;
    const DownloadArchive& archive_;
    std::unique_ptr<HistoryStore> store_;
    bool failed_ = false;
    qint64 lastDownload_ = 0;
    int lastChannels_ = 0;
};

}  // namespace vkm
