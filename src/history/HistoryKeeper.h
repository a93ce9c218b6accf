#pragma once
// The history as the program keeps it for its run: opened at first use, every download and
// opened file stored right after its archive copy, and the download last stored linked to
// a site when the user saves it with that site chosen or assigns it to the site.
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

    // Where `location` puts the history; empty means the file beside the archive folder.
    HistoryTargetParse TargetOf(const QString& location) const;

    // The history, opened at first use; nothing when it cannot be opened, which is told
    // once for the run. A server is brought up to the archive and its journal quietly.
    HistoryStore* Store();
    // Closes the history in use and opens the one at `location` instead.
    HistoryStore* SwitchTo(const QString& location);
    // Stores the complete records of the download held now; a failure is told. An opened
    // file whose header gives only the minute is replaced by the same download at the exact
    // reference instant the history holds: a line that says so, otherwise empty.
    QString Keep(CurrentDownload& download);
    // A download was stored last, so there is one to link.
    bool HoldsLoadedDownload() const { return lastDownload_ != 0; }
    // Links the download last stored to the register entry `siteIndex` with the constants
    // now in use. The same link again changes nothing; a link to another site, or to the
    // same one with other constants, replaces the old one only when the user agrees. What
    // came of it, for the status line; empty when there was nothing to link or it failed,
    // which is told.
    QString LinkChosenSite(const DataSession& session, int siteIndex);

  private:
    void TellLinkFailed(const QString& objekt);

    Messages& messages_;
    const DownloadArchive& archive_;
    std::unique_ptr<HistoryStore> store_;
    bool failed_ = false;
    qint64 lastDownload_ = 0;
    int lastChannels_ = 0;
};

}  // namespace vkm
