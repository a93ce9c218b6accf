/*
 * Imports a store under its archive file name, asking the history first whether it already holds
 * the download. A file from outside the archive folder that the history lacks is copied before the
 * import, so a failed copy ends the call with nothing imported.
 */
#include "history/ArchivedImport.h"

#include <QDir>
#include <QFileInfo>

#include "data/DownloadArchive.h"
#include "history/DownloadIdentity.h"

namespace vkm {
namespace {

bool IsArchiveCopy(const QString& path, const QString& archiveFolder) {
    const QFileInfo file(path);
    return file.absoluteDir() == QDir(archiveFolder) && ReadArchiveName(file.fileName());
}

}  // namespace

ImportResult ImportWithArchiveCopy(HistoryStore& history, const DownloadStore& store,
                                   const QString& archiveFolder) {
    // A download found here is returned as it stands, with its id and newest instant, and neither
    // copied nor imported. Without a match the store goes on like an exact one.
    if (!ExactReference(store)) {
        if (const auto known = history.DownloadInMinute(store))
            return {known->id, false, {}, known->newest};
    }
    QString copy = store.ArchivePath.isEmpty() ? store.SourcePath : store.ArchivePath;
    if (store.Source == DownloadSource::File && !IsArchiveCopy(copy, archiveFolder)) {
        // No value means the lookup failed, and 0 that the history lacks the download.
        const auto known = history.DownloadWith(DownloadIdentity(store));
        if (!known) return {0, false, history.Error(), {}};
        if (*known == 0) {
            const ArchiveCopy archived = KeepInArchive(archiveFolder, store);
            if (archived.Path.isEmpty()) {
                return {0,
                        false,
                        QStringLiteral("kopii do archivu %1 nelze zapsat: %2")
                            .arg(QDir::toNativeSeparators(archiveFolder), archived.Error),
                        {}};
            }
            copy = archived.Path;
        }
    }
    return history.Import(
        store, store.Source == DownloadSource::None ? QString() : QFileInfo(copy).fileName());
}

}  // namespace vkm
