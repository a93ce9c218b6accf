/*
 * Runs the work on the history database as jobs on a worker thread and brings each outcome back as
 * a reply on the keeper's own thread. Post is the one way in: it queues a due server sync first,
 * finds or makes the worker for Location, and tells opening notes and errors after the job's
 * reply. Jobs touch the store and captured copies, while the keeper's members are left to the
 * replies, so they need no lock. Two counters sort out late replies: switches_ marks the history
 * in use, generation_ the download loaded last.
 */
#include "history/HistoryKeeper.h"

#include <QCoreApplication>
#include <QDir>

#include "data/DownloadRecords.h"
#include "history/ArchivedImport.h"
#include "history/HistorySync.h"
#include "history/HistoryTarget.h"

namespace vkm {
namespace {

// The archive folder's sibling: both live in the user's data folder.
QString FileBesideArchive(const QString& archiveFolder) {
    // cleanPath folds the ".." as text, so the folder need not exist: data/archiv gives
    // data/historie.sqlite, with or without a trailing slash.
    return QDir::cleanPath(archiveFolder + QStringLiteral("/../historie.sqlite"));
}

}  // namespace

HistoryTargetParse HistoryKeeper::TargetOf(const QString& location) const {
    HistoryTargetParse parse = ParseHistoryTarget(location);
    if (parse.target && location.isEmpty())
        parse.target->sqlitePath = FileBesideArchive(archive_.Folder);
    return parse;
}

HistoryKeeper::~HistoryKeeper() {
    // Each worker ends after the work posted to it.
    worker_.reset();
    retired_.clear();
}

void HistoryKeeper::ReportTo(QObject* context, std::function<void(const HistoryNews&)> report) {
    reportContext_ = context;
    report_ = std::move(report);
}

void HistoryKeeper::Tell(const HistoryNews& news) {
    // reportContext_ turns null by itself when its object dies, so late news is dropped instead of
    // reaching a dead window.
    if (reportContext_ && report_) report_(news);
}

void HistoryKeeper::SwitchTo(const QString& location) {
    // Moving the worker out leaves worker_ null, so the next Worker() call builds one for the new
    // Location; the old one stays in retired_ until it has finished.
    if (worker_) {
        worker_->Retire();
        retired_.push_back(std::move(worker_));
    }
    failed_ = false;
    syncDue_ = true;
    storing_ = false;
    // This also puts stored_ out of date, so an id from the old history is not taken for a
    // download in the new one.
    ++generation_;  // what the old history still replies changes nothing here
    const int switches = ++switches_;
    Location = location;
    const HistoryTargetParse parse = TargetOf(location);
    const QString where = parse.target ? parse.target->Describe() : QString();
    Post([this, switches, where](WorkerHistory& history) -> HistoryWorker::Reply {
        if (!history.store) return {};
        return [this, switches, where] {
            if (switches == switches_)
                Tell({QStringLiteral("Historie je nyní: ") + where, false, false, {}});
        };
    });
}

HistoryWorker* HistoryKeeper::Worker() {
    std::erase_if(retired_, [](const auto& worker) { return worker->Finished(); });
    if (worker_) return worker_.get();
    const HistoryTargetParse parse = TargetOf(Location);
    if (!parse.target) return nullptr;
    worker_ = std::make_unique<HistoryWorker>(*parse.target, archive_.Folder);
    return worker_.get();
}

void HistoryKeeper::Post(HistoryWorker::Job job) {
    SyncServerInBackground();
    HistoryWorker* worker = Worker();
    if (!worker) {
        // Location names no history: the job finds none, and the reason is told.
        WorkerHistory none;
        none.openError = TargetOf(Location).error;
        // The job runs here and now, so its reply comes before Post returns; callers must have set
        // their state by then.
        if (const HistoryWorker::Reply reply = job(none)) reply();
        TellOpenFailed(none.openError);
        return;
    }
    worker->Post([this, job = std::move(job),
                  switches = switches_](WorkerHistory& history) -> HistoryWorker::Reply {
        HistoryWorker::Reply reply = job(history);
        // The notes and the error are copied on the worker's thread, because the reply runs on the
        // other one and must not touch the history.
        return [this, switches, reply = std::move(reply), notes = history.notes,
                openError = history.openError] {
            if (reply) reply();
            for (const QString& note : notes) messages_.Info(note);
            if (!openError.isEmpty() && switches == switches_) TellOpenFailed(openError);
        };
    });
}

void HistoryKeeper::SyncServerInBackground() {
    if (!syncDue_ || !IsServerLocation(Location)) return;
    // Cleared before the Post below, which calls this method again: with the flag still set the
    // two would recurse without end.
    syncDue_ = false;
    Tell({QStringLiteral("Historie: doplňuji data ze složky archivu…"), true, false, {}});
    const QString folder = archive_.Folder;
    const int switches = switches_;
    Post([this, folder, switches](WorkerHistory& history) -> HistoryWorker::Reply {
        if (!history.store) {
            return [this, switches, reason = history.openError] {
                // The sync did not happen, so the next Post tries it again; a reply from before a
                // switch leaves the new history's flag alone.
                if (switches == switches_) syncDue_ = true;
                Tell({QStringLiteral("Historie: nelze ji otevřít: ") + reason, false, false, {}});
            };
        }
        const SyncReport report = SyncWithArchive(*history.store, folder);
        return [this, report] {
            HistoryNews news;
            news.changed = report.downloadsAdded + report.linksMade > 0;
            news.status = QStringLiteral(
                              "Historie: ze složky archivu přidáno stažení: %1, "
                              "přiřazení k lokalitám: %2")
                              .arg(report.downloadsAdded)
                              .arg(report.linksMade);
            if (!report.failed.empty()) {
                news.status +=
                    QStringLiteral("; nelze přidat %1: %2")
                        .arg(report.failed.front().path, report.failed.front().result.error);
            }
            if (!report.linkError.isEmpty())
                news.status += QStringLiteral("; přiřazení selhalo: ") + report.linkError;
            Tell(news);
        };
    });
}

void HistoryKeeper::Keep(SharedDownload download) {
    // Advanced even for a download without records: the one before is then no longer the loaded
    // one and cannot be linked in its place.
    const int generation = ++generation_;
    storing_ = false;
    if (RecordCount(*download) < 1) return;
    // Set before Post, which runs the reply at once when Location names no history; set
    // afterwards, the flag would stay true.
    storing_ = true;
    SyncServerInBackground();  // first, as its news
    Tell({QStringLiteral("Historie: ukládám načtená data…"), true, false, {}});
    const QString folder = archive_.Folder;
    Post([this, download, folder, generation](WorkerHistory& history) -> HistoryWorker::Reply {
        ImportResult result;
        if (history.store) result = ImportWithArchiveCopy(*history.store, *download, folder);
        return [this, generation, channels = static_cast<int>(download->DataChannelCount), result,
                openError = history.openError] { Stored(generation, channels, result, openError); };
    });
}

void HistoryKeeper::Settle() {
    while (!Idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void HistoryKeeper::Stored(int generation, int channels, const ImportResult& result,
                           const QString& openError) {
    // After a switch an older store may reply later than a newer one: with stored_ at generation
    // 7, a late 5 is still told but leaves stored_ and storing_ alone.
    const bool latest = generation == generation_;
    if (latest) storing_ = false;
    const QString reason = openError.isEmpty() ? result.error : openError;
    if (!reason.isEmpty()) {
        Tell({QStringLiteral("Historie: načtená data nelze uložit: ") + reason, false, false, {}});
        // That the history cannot be opened is told once for the run, after this reply.
        if (openError.isEmpty()) {
            messages_.Info(QStringLiteral("Stažená data se nepodařilo uložit do historie: ") +
                           reason);
        }
        // stored_ keeps its older generation, so a link waiting for this download finds no match
        // and ends.
        return;
    }
    // A link asked for meanwhile follows the download it was asked for.
    if (generation >= stored_.generation) stored_ = {generation, result.downloadId, channels};
    HistoryNews news;
    news.changed = result.added;
    news.status = result.added ? QStringLiteral("Historie: načtená data jsou uložena.")
                               : QStringLiteral("Historie: načtená data v ní už jsou.");
    // The instant of an older download does not belong to the file loaded since.
    if (latest) news.exactReference = result.exactReference;
    Tell(news);
}

void HistoryKeeper::TellOpenFailed(const QString& reason) {
    // Only SwitchTo resets the flag, so a later attempt that fails again stays quiet.
    if (failed_) return;
    failed_ = true;
    messages_.Info(reason);
}

}  // namespace vkm
