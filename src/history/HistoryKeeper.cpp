#include "history/HistoryKeeper.h"

#include <QDir>

#include "data/DownloadRecords.h"
#include "data/SiteList.h"
#include "history/ArchivedImport.h"
#include "history/HistoryOpening.h"
#include "history/HistorySync.h"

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

HistoryStore* HistoryKeeper::Store() {
    if (store_ || failed_) return store_.get();
    const HistoryTargetParse parse = TargetOf(Location);
    if (!parse.target) {
        messages_.Info(parse.error);
        failed_ = true;
        return nullptr;
    }
    store_ = OpenHistory(*parse.target, archive_.Folder, messages_);
    failed_ = !store_;
    // A server gets what was downloaded and linked while it could not be reached; what
    // still fails is tried again at the next opening.
    if (store_ && parse.target->kind == HistoryTarget::Kind::Postgres)
        SyncWithArchive(*store_, archive_.Folder);
    return store_.get();
}

HistoryStore* HistoryKeeper::SwitchTo(const QString& location) {
    store_.reset();
    failed_ = false;
    lastDownload_ = 0;
    Location = location;
    return Store();
}

QString HistoryKeeper::Keep(CurrentDownload& download) {
    const DownloadStore& store = download.Value();
    lastDownload_ = 0;
    if (RecordCount(store) < 1) return {};
    HistoryStore* history = Store();
    if (!history) return {};
    const ImportResult result = ImportWithArchiveCopy(*history, store, archive_.Folder);
    if (!result.error.isEmpty()) {
        messages_.Info(QStringLiteral("Stažená data se nepodařilo uložit do historie: ") +
                       result.error);
        return {};
    }
    lastDownload_ = result.downloadId;
    lastChannels_ = store.DataChannelCount;
    if (!result.exactReference.isValid() || result.exactReference == store.RefInstant) return {};
    auto exact = std::make_shared<DownloadStore>(store);
    exact->RefInstant = result.exactReference;
    download.Refine(std::move(exact));
    return QStringLiteral("\nčas nejnovějšího odměru je přesně podle historie");
}

QString HistoryKeeper::LinkChosenSite(const DataSession& session, int siteIndex) {
    if (lastDownload_ == 0 || siteIndex < 0 || !store_) return {};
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
