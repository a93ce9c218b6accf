#include "history/HistoryKeeper.h"

#include <QDir>
#include <QFileInfo>

#include "data/DownloadRecords.h"
#include "data/SiteList.h"
#include "history/HistoryOpening.h"

namespace vkm {
namespace {

// The archive folder's sibling: both live in the user's data folder.
QString FileBesideArchive(const QString& archiveFolder) {
    return QDir::cleanPath(archiveFolder + QStringLiteral("/../historie.sqlite"));
}

}  // namespace

HistoryStore* HistoryKeeper::Store() {
    if (store_ || failed_) return store_.get();
    const HistoryTargetParse parse = ParseHistoryTarget(Location);
    if (!parse.target) {
        messages_.Info(parse.error);
        failed_ = true;
        return nullptr;
    }
    HistoryTarget target = *parse.target;
    if (Location.isEmpty()) target.sqlitePath = FileBesideArchive(archive_.Folder);
    store_ = OpenHistory(target, archive_.Folder, messages_);
    failed_ = !store_;
    return store_.get();
}

void HistoryKeeper::Keep(const DownloadStore& store) {
    lastDownload_ = 0;
    if (RecordCount(store) < 1) return;
    HistoryStore* history = Store();
    if (!history) return;
    // An opened file is its own copy.
    const QString& copy = store.ArchivePath.isEmpty() ? store.SourcePath : store.ArchivePath;
    const ImportResult result = history->Import(
        store, store.Source == DownloadSource::None ? QString() : QFileInfo(copy).fileName());
    if (!result.error.isEmpty()) {
        messages_.Info(QStringLiteral("Stažená data se nepodařilo uložit do historie: ") +
                       result.error);
        return;
    }
    lastDownload_ = result.downloadId;
    lastChannels_ = store.DataChannelCount;
}

void HistoryKeeper::LinkChosenSite(const DataSession& session, int siteIndex) {
    if (lastDownload_ == 0 || siteIndex < 0 || !store_) return;
    const auto sites = LoadSites(SiteRegisterPath(session.logger.settings.ProgramDir));
    if (!sites || siteIndex >= static_cast<int>(sites->size())) return;
    const SiteRow& site = (*sites)[static_cast<std::size_t>(siteIndex)];
    if (!store_->LinkSite(lastDownload_, SiteName(site), session.conversion, lastChannels_)) {
        messages_.Info(QStringLiteral("Stažená data se nepodařilo přiřadit k lokalitě %1: %2")
                           .arg(SiteName(site), store_->Error()));
    }
}

}  // namespace vkm
