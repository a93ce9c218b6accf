#pragma once
// The history as the program keeps it for its run: opened at first use, every download and
// opened file stored right after its archive copy, and the download last stored linked to
// a site when the user saves it with that site chosen or assigns it to the site. Storing
// and the quiet sync of a server run on a worker thread; the window is told what they do.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/Messages.h"
#include "data/DataSession.h"
#include "data/DownloadArchive.h"
#include "history/HistoryStore.h"
#include "history/HistoryWorker.h"

namespace vkm {

// What the history's work in the background is doing or did.
struct HistoryNews {
    QString status;        // for the status line, in Czech
    bool working = false;  // still at it: the status holds until the next news
    bool changed = false;  // the history holds more than before
    // The loaded file's exact reference instant, when its header gives only the minute and
    // the history knows its download; invalid otherwise.
    QDateTime exactReference;
};

class HistoryKeeper {
  public:
    HistoryKeeper(Messages& messages, const DownloadArchive& archive)
        : messages_(messages), archive_(archive) {}
    // Waits for the work posted to end, so that nothing is left half-written.
    ~HistoryKeeper();
    HistoryKeeper(const HistoryKeeper&) = delete;
    HistoryKeeper& operator=(const HistoryKeeper&) = delete;

    // A connection string; empty means the SQLite file beside the archive folder.
    QString Location;

    // Where `location` puts the history; empty means the file beside the archive folder.
    HistoryTargetParse TargetOf(const QString& location) const;

    // `report` hears on this thread what the work in the background does, while `context`
    // lives.
    void ReportTo(QObject* context, std::function<void(const HistoryNews&)> report);

    // The history for this thread, opened at first use; nothing when it cannot be opened,
    // which is told once for the run. A server is brought up to the archive and its journal
    // quietly in the background.
    HistoryStore* Store();
    // Closes the history in use and opens the one at `location` instead.
    HistoryStore* SwitchTo(const QString& location);
    // Stores the complete records of `store` in the background and returns at once; a
    // failure is told.
    void Keep(const DownloadStore& store);
    // Every store and sync started has ended and been reported.
    bool Idle() const { return !worker_ || worker_->Idle(); }
    // The download loaded last is being stored.
    bool Storing() const { return storing_; }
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
    void Tell(const HistoryNews& news);
    // The worker for the history at Location, made at first use; nothing when Location
    // names none.
    HistoryWorker* Worker();
    // A server gets what was downloaded and linked while it could not be reached; what
    // still fails is tried again at the next opening.
    void SyncServerInBackground();
    // The reply to the store of the download loaded as `generation`.
    void Stored(int generation, int channels, const ImportResult& result,
                const WorkerHistory& history);
    // Tells once for the run that the history cannot be opened.
    void TellOpenFailed(const QString& reason);

    Messages& messages_;
    const DownloadArchive& archive_;
    std::unique_ptr<HistoryStore> store_;
    bool failed_ = false;
    qint64 lastDownload_ = 0;
    int lastChannels_ = 0;
    // Counts the downloads handed to Keep; a reply for an older one changes nothing.
    int generation_ = 0;
    bool storing_ = false;
    bool syncDue_ = true;
    QPointer<QObject> reportContext_;
    std::function<void(const HistoryNews&)> report_;
    std::unique_ptr<HistoryWorker> worker_;
    // Workers of histories used before, ending their work.
    std::vector<std::unique_ptr<HistoryWorker>> retired_;
};

}  // namespace vkm
