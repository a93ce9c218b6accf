#include "data/DownloadArchive.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/FileReplacement.h"
#include "data/OdbExport.h"

namespace vkm {
namespace {

// More copies with one reference time than anyone downloads in one interval.
constexpr int kMaxCounter = 9999;

QString CopyName(const QDateTime& reference, int counter) {
    return reference.toString(QStringLiteral("yyyyMMdd-HHmmss-")) +
           QStringLiteral("%1.odb").arg(counter, 3, 10, QLatin1Char('0'));
}

}  // namespace

QString DefaultArchiveFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/archiv/");
}

ArchiveCopy WriteArchiveCopy(const QString& folder, const DownloadStore& store,
                             int intervalSeconds) {
    ArchiveCopy copy;
    if (!QDir().mkpath(folder)) {
        copy.Error = QStringLiteral("složku nelze vytvořit");
        return copy;
    }
    // The name is taken first by creating it empty, which fails for a name in use, so that
    // copies written at the same time never share one.
    QString path;
    for (int counter = 1; counter <= kMaxCounter && path.isEmpty(); ++counter) {
        const QString candidate = QDir(folder).filePath(CopyName(store.RefInstant, counter));
        QFile reservation(candidate);
        if (reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = candidate;
        } else if (!QFile::exists(candidate)) {
            copy.Error = reservation.errorString();
            return copy;
        }
    }
    if (path.isEmpty()) {
        copy.Error = QStringLiteral("všechna jména jsou obsazena");
        return copy;
    }
    // The copy is written beside it and put in its place only when complete.
    FileReplacement replacement(path);
    if (!replacement.Replace(OdbText(store, intervalSeconds, store.RefInstant))) {
        copy.Error = replacement.Error();
    } else {
        copy.Path = path;
        return copy;
    }
    QFile::remove(path);
    return copy;
}

void ArchiveDownload(DownloadArchive& archive, const DownloadStore& store, int intervalSeconds,
                     Messages& messages) {
    if (store.ReadingCount < 1) return;
    const ArchiveCopy copy = WriteArchiveCopy(archive.Folder, store, intervalSeconds);
    archive.NewestUnarchived = copy.Path.isEmpty();
    if (archive.NewestUnarchived) {
        messages.Info(QStringLiteral("Stažená data se nepodařilo uložit do archivu %1: %2")
                          .arg(QDir::toNativeSeparators(archive.Folder), copy.Error));
    }
}

QString EraseQuestion(const DownloadArchive& archive, const QString& question) {
    if (!archive.NewestUnarchived) return question;
    return QStringLiteral("Poslední stažená data nejsou uložena v archivu.\n") + question;
}

}  // namespace vkm
