/*
 * Reads ODB files one after another, stores each as a download and, when a site is chosen, links
 * it to that site. Each file yields its own outcome, so a fault in one does not stop the rest. The
 * archive's journal is read first, because it tells which copies came from a logger and of what
 * type. A link is tried only once the import has given a download id.
 */
#include "history/OdbFileImport.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <memory>

#include "data/ArchiveJournal.h"
#include "data/OdbReader.h"
#include "data/SiteList.h"
#include "history/ArchivedImport.h"

namespace vkm {
namespace {

// The file's readings as a download value, and the note on its reference time; empty
// with `error` set when it is no ODB file.
std::unique_ptr<DownloadStore> LoadOdbFile(const QString& path, QString& error, QString& note) {
    const OdbFile read = ReadOdbFile(path);
    if (!read.parse.fault.isEmpty()) {
        error = read.parse.fault;
        return nullptr;
    }
    auto store = std::make_unique<DownloadStore>();
    note = ReferenceNote(LoadOdb(read.parse.contents, path, *store));
    return store;
}

// Links the download to the chosen site; why not, or empty.
QString LinkToSite(HistoryStore& history, qint64 downloadId, int channels,
                   const SiteChoice& choice) {
    Conversion constants;
    TakeSiteConstants(choice.site, channels, constants);
    const QString& objekt = SiteName(choice.site);
    // No value means the history could not be asked; a download without a site has an empty objekt
    // and goes on to LinkSite.
    const auto linked = history.LinkOf(downloadId);
    if (!linked) return history.Error();
    // An equal link is left as it is, so importing a file again writes nothing here and needs no
    // relink.
    if (linked->Is(objekt, constants, channels)) return {};
    if (!linked->objekt.isEmpty() && !choice.relink) {
        if (linked->objekt == objekt) {
            return QStringLiteral(
                       "data jsou v historii přiřazena k lokalitě %1 s jinými konstantami; "
                       "s nynějšími je přiřadí --relink")
                .arg(objekt);
        }
        return QStringLiteral(
                   "data jsou v historii přiřazena k lokalitě %1; k lokalitě %2 je přesune "
                   "--relink")
            .arg(linked->objekt, objekt);
    }
    return history.LinkSite(downloadId, objekt, constants, channels) ? QString() : history.Error();
}

FileImport ImportOne(HistoryStore& history, const QString& path, const QString& archiveFolder,
                     const std::map<QString, int>& loggerCopies,
                     const std::optional<SiteChoice>& site) {
    FileImport outcome{path, {}, {}};
    QString error;
    const auto store = LoadOdbFile(path, error, outcome.note);
    const QFileInfo file(path);
    if (!store) {
        outcome.result.error = QStringLiteral("%1: %2").arg(file.fileName(), error);
        return outcome;
    }
    // An archive copy of a download comes from its logger, as the journal tells.
    const auto logger = loggerCopies.find(file.fileName());
    // The name alone is not enough: a file of the same name in another folder keeps the source it
    // was loaded with.
    if (logger != loggerCopies.end() && file.absoluteDir() == QDir(archiveFolder)) {
        store->Source = DownloadSource::Logger;
        store->LoggerType = logger->second;
    }
    outcome.result = ImportWithArchiveCopy(history, *store, archiveFolder);
    // Without an id there is no download to link. A failed link sets only the error; the id and
    // the added flag stay as the import gave them.
    if (outcome.result.downloadId == 0 || !site) return outcome;
    outcome.result.error =
        LinkToSite(history, outcome.result.downloadId, store->DataChannelCount, *site);
    return outcome;
}

}  // namespace

QStringList OdbFilesAmong(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        // A path that is no folder, even a missing one, is kept whatever its ending; only a
        // folder's files are filtered by name.
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        const QDir folder(path);
        for (const QString& name :
             folder.entryList({QStringLiteral("*.odb")}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
    }
    return files;
}

std::vector<FileImport> ImportOdbFiles(HistoryStore& history, const QStringList& files,
                                       const QString& archiveFolder,
                                       const std::optional<SiteChoice>& site) {
    std::vector<FileImport> outcomes;
    const std::map<QString, int> loggerCopies = JournalLoggerTypes(archiveFolder);
    // One outcome per path, in the same order: SyncWithArchive pairs them with its files by index.
    for (const QString& path : files)
        outcomes.push_back(ImportOne(history, path, archiveFolder, loggerCopies, site));
    return outcomes;
}

}  // namespace vkm
