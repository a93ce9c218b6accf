#pragma once
// The history as the program keeps it for its run: opened at first use, every download and
// opened file stored right after its archive copy, and the download last stored linked to
// a site when the user saves it with that site chosen or assigns it to the site. Every use
// of the database (storing, the quiet sync of a server, links, the window's reads) runs on
// a worker thread; the window is told what it does and gets the answers when they come.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/Messages.h"
#include "data/CurrentDownload.h"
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

// What a read of the history on the worker's thread gave.
template <typename T>
struct HistoryAnswer {
    bool opened = false;     // false: the history cannot be opened, which the keeper tells
    std::optional<T> value;  // nothing when it could not be read
    QString error;           // why not, in Czech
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

    // Runs `read` (HistoryStore& -> std::optional<T>) on the history at Location on the
    // worker's thread, after the work posted before, and hands its HistoryAnswer<T> to `use`
    // on this thread while `context` lives (always, without a context). The history is
    // opened at first use and again after it could not be; that it cannot be is told once
    // for the run. A server is brought up to the archive and its journal first.
    template <typename Read, typename Use>
    void Ask(QObject* context, Read read, Use use);

    // Leaves the history in use to finish its work and uses the one at `location` from now
    // on; the status line names it once it answers.
    void SwitchTo(const QString& location);
    // The history could not be opened when last tried, and the user was told.
    bool Failed() const { return failed_; }
    // Stores the complete records of `download` in the background and returns at once; a
    // failure is told.
    void Keep(SharedDownload download);
    // Every job posted has ended and been reported.
    bool Idle() const { return !worker_ || worker_->Idle(); }
    // Waits until Idle(), handling this thread's events (a program without windows, tests).
    void Settle();
    // The download loaded last is being stored.
    bool Storing() const { return storing_; }
    // A download was stored last, so there is one to link.
    bool HoldsLoadedDownload() const {
        return stored_.generation == generation_ && stored_.id != 0;
    }
    // A link asked for has not ended yet.
    bool Linking() const { return linksUnderWay_ > 0; }
    // Links the download loaded last, once stored, to the register entry `siteIndex` with
    // the constants now in use, in the background. The same link again changes nothing; a
    // link to another site, or to the same one with other constants, replaces the old one
    // only when the user agrees. The status line says what came of it; a failure is told.
    void LinkChosenSite(const DataSession& session, int siteIndex);

  private:
    // The download stored last: Keep's generation, its id in the history and its channels.
    struct StoredDownload {
        int generation = 0;
        qint64 id = 0;
        int channels = 0;
    };
    // What a link asked for works on: the download loaded then, once stored, in the history
    // used then.
    struct LinkRequest {
        QString objekt;
        Conversion constants;
        int switches = 0;
        StoredDownload download;
    };

    // Runs `job` on the worker of Location and its reply here; what the opening told (a
    // damaged file moved aside, a history that cannot be opened) is told after the reply.
    void Post(HistoryWorker::Job job);
    void Tell(const HistoryNews& news);
    // The worker for the history at Location, made at first use; nothing when Location
    // names none.
    HistoryWorker* Worker();
    // A server gets what was downloaded and linked while it could not be reached; what
    // still fails is tried again at the next opening.
    void SyncServerInBackground();
    // The reply to the store of the download loaded as `generation`.
    void Stored(int generation, int channels, const ImportResult& result, const QString& openError);
    // The steps of a link: the stored download's present link is read, then replaced.
    void LinkStoredDownload(LinkRequest request);
    void Relink(const LinkRequest& request, const SiteLink& linked);
    void LinkEnded(const QString& status, bool changed);
    // Told in a box unless the history cannot be opened, which is told once for the run.
    void LinkFailed(const QString& objekt, bool opened, const QString& reason);
    // Tells once for the run that the history cannot be opened.
    void TellOpenFailed(const QString& reason);

    Messages& messages_;
    const DownloadArchive& archive_;
    bool failed_ = false;
    StoredDownload stored_;
    // Counts the downloads handed to Keep; a link follows the one it was asked for.
    int generation_ = 0;
    // Counts the switches of Location; what an older history tells changes nothing here.
    int switches_ = 0;
    bool storing_ = false;
    int linksUnderWay_ = 0;
    bool syncDue_ = true;
    QPointer<QObject> reportContext_;
    std::function<void(const HistoryNews&)> report_;
    std::unique_ptr<HistoryWorker> worker_;
    // Workers of histories used before, ending their work.
    std::vector<std::unique_ptr<HistoryWorker>> retired_;
};

template <typename Read, typename Use>
void HistoryKeeper::Ask(QObject* context, Read read, Use use) {
    using Value = typename std::invoke_result_t<Read&, HistoryStore&>::value_type;
    Post([read = std::move(read), use = std::move(use), guarded = context != nullptr,
          context = QPointer<QObject>(context)](WorkerHistory& history) -> HistoryWorker::Reply {
        HistoryAnswer<Value> answer;
        answer.opened = history.store != nullptr;
        if (answer.opened) answer.value = read(*history.store);
        if (!answer.value)
            answer.error = answer.opened ? history.store->Error() : history.openError;
        return [use, guarded, context, answer = std::move(answer)] {
            if (!guarded || context) use(answer);
        };
    });
}

}  // namespace vkm
