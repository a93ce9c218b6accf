#include "history/HistoryKeeper.h"

#include <QDir>

#include "data/DownloadRecords.h"
#include "data/SiteList.h"
#include "history/ArchivedImport.h"
#include "history/HistoryOpening.h"
#include "history/HistorySync.h"
#include "history/HistoryTarget.h"

namespace vkm {
namespace {

// The archive folder's sibling: both live in the user's data folder.
QString FileBesideArchive(const QString& archiveFolder) {
    return QDir::cleanPath(archiveFolder + QStringLiteral("/../historie.sqlite"));
}

QString RelinkQuestion(const QString& linkedTo, const QString& objekt) {
    if (linkedTo == objekt) {
        return QStringLiteral(
                   "Data jsou v historii přiřazena k lokalitě %1 s jinými konstantami. "
                   "Přiřadit je k ní znovu s nynějšími konstantami?")
            .arg(objekt);
    }
    return QStringLiteral(
               "Data jsou v historii přiřazena k lokalitě %1. Přiřadit je místo toho k lokalitě "
               "%2?")
        .arg(linkedTo, objekt);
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
    if (reportContext_ && report_) report_(news);
}

HistoryStore* HistoryKeeper::Store() {
    if (store_ || failed_) return store_.get();
    const HistoryTargetParse parse = TargetOf(Location);
    if (!parse.target) {
        TellOpenFailed(parse.error);
        return nullptr;
    }
    store_ = OpenHistory(*parse.target, archive_.Folder, messages_);
    failed_ = !store_;
    if (store_) SyncServerInBackground();
    return store_.get();
}

HistoryStore* HistoryKeeper::SwitchTo(const QString& location) {
    store_.reset();
    if (worker_) {
        worker_->Retire();
        retired_.push_back(std::move(worker_));
    }
    failed_ = false;
    syncDue_ = true;
    storing_ = false;
    ++generation_;  // what the old history still replies changes nothing here
    lastDownload_ = 0;
    Location = location;
    return Store();
}

HistoryWorker* HistoryKeeper::Worker() {
    std::erase_if(retired_, [](const auto& worker) { return worker->Finished(); });
    if (worker_) return worker_.get();
    const HistoryTargetParse parse = TargetOf(Location);
    if (!parse.target) {
        TellOpenFailed(parse.error);
        return nullptr;
    }
    worker_ = std::make_unique<HistoryWorker>(*parse.target, archive_.Folder);
    return worker_.get();
}

void HistoryKeeper::SyncServerInBackground() {
    if (!syncDue_ || !IsServerLocation(Location)) return;
    HistoryWorker* worker = Worker();
    if (!worker) return;
    syncDue_ = false;
    Tell({QStringLiteral("Historie: doplňuji data ze složky archivu…"), true, false, {}});
    const QString folder = archive_.Folder;
    worker->Post([this, folder](WorkerHistory& history) -> HistoryWorker::Reply {
        if (!history.store) {
            return [this, reason = history.openError] {
                syncDue_ = true;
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

void HistoryKeeper::Keep(const DownloadStore& store) {
    lastDownload_ = 0;
    const int generation = ++generation_;
    storing_ = false;
    if (RecordCount(store) < 1) return;
    SyncServerInBackground();
    HistoryWorker* worker = Worker();
    if (!worker) return;
    storing_ = true;
    Tell({QStringLiteral("Historie: ukládám načtená data…"), true, false, {}});
    auto copy = std::make_shared<const DownloadStore>(store);
    const QString folder = archive_.Folder;
    worker->Post([this, copy, folder, generation](WorkerHistory& history) -> HistoryWorker::Reply {
        ImportResult result;
        if (history.store) result = ImportWithArchiveCopy(*history.store, *copy, folder);
        return [this, generation, channels = static_cast<int>(copy->DataChannelCount), result,
                history] { Stored(generation, channels, result, history); };
    });
}

void HistoryKeeper::Stored(int generation, int channels, const ImportResult& result,
                           const WorkerHistory& history) {
    const bool latest = generation == generation_;
    if (latest) storing_ = false;
    for (const QString& note : history.notes) messages_.Info(note);
    if (!history.openError.isEmpty()) {
        Tell({QStringLiteral("Historie: načtená data nelze uložit: ") + history.openError,
              false,
              false,
              {}});
        if (latest) TellOpenFailed(history.openError);
        return;
    }
    if (!result.error.isEmpty()) {
        Tell({QStringLiteral("Historie: načtená data nelze uložit: ") + result.error,
              false,
              false,
              {}});
        messages_.Info(QStringLiteral("Stažená data se nepodařilo uložit do historie: ") +
                       result.error);
        return;
    }
    if (latest) {
        lastDownload_ = result.downloadId;
        lastChannels_ = channels;
    }
    HistoryNews news;
    news.changed = result.added;
    news.status = result.added ? QStringLiteral("Historie: načtená data jsou uložena.")
                               : QStringLiteral("Historie: načtená data v ní už jsou.");
    if (latest) news.exactReference = result.exactReference;
    Tell(news);
}

void HistoryKeeper::TellOpenFailed(const QString& reason) {
    if (failed_) return;
    failed_ = true;
    messages_.Info(reason);
}

QString HistoryKeeper::LinkChosenSite(const DataSession& session, int siteIndex) {
    if (lastDownload_ == 0 || siteIndex < 0 || !Store()) return {};
    const auto sites = LoadSites(SiteRegisterPath(session.logger.settings.ProgramDir));
    if (!sites || siteIndex >= static_cast<int>(sites->size())) return {};
    const QString& objekt = SiteName((*sites)[static_cast<std::size_t>(siteIndex)]);
    const auto linked = store_->LinkOf(lastDownload_);
    if (!linked) {
        TellLinkFailed(objekt);
        return {};
    }
    if (!linked->objekt.isEmpty()) {
        if (linked->Is(objekt, session.conversion, lastChannels_)) {
            return QStringLiteral("Data už jsou v historii přiřazena k lokalitě %1.").arg(objekt);
        }
        if (!messages_.Confirm(RelinkQuestion(linked->objekt, objekt))) {
            return QStringLiteral("Data zůstávají v historii přiřazena k lokalitě %1.")
                .arg(linked->objekt);
        }
    }
    if (!store_->LinkSite(lastDownload_, objekt, session.conversion, lastChannels_)) {
        TellLinkFailed(objekt);
        return {};
    }
    return QStringLiteral("Data jsou v historii přiřazena k lokalitě %1.").arg(objekt);
}

void HistoryKeeper::TellLinkFailed(const QString& objekt) {
    messages_.Info(QStringLiteral("Stažená data se nepodařilo přiřadit k lokalitě %1: %2")
                       .arg(objekt, store_->Error()));
}

}  // namespace vkm
