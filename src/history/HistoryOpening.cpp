/*
 * Opens a history store and, when its SQLite file is damaged, moves that file aside and fills a
 * new one from the download archive. OpenHistory returns null only after messages has been told
 * why, so its callers need not tell it again. TryHistory just opens the target and puts the
 * outcome into words, without this repair.
 */
#include "history/HistoryOpening.h"

#include <QDir>
#include <QFile>

#include "history/HistorySync.h"

namespace vkm {
namespace {

// SQLite keeps the file's unfinished writes beside it; they belong to the damaged file.
const QStringList kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm")};

// Moves the file and its companions aside; the new name, or empty when it cannot be moved.
QString MoveAside(const QString& path) {
    const QString aside = DamagedFileName(path, QDateTime::currentDateTime());
    if (!QFile::rename(path, aside)) return {};
    for (const QString& suffix : kCompanionSuffixes) {
        // SQLite finds the companions by the database's name, so they take the moved file's new
        // name; a -wal left behind would sit beside the new database.
        if (QFile::exists(path + suffix)) QFile::rename(path + suffix, aside + suffix);
    }
    return aside;
}

}  // namespace

// At 14:07:09 the name ends in -140709; a second move within that second fails, as QFile::rename
// does not overwrite.
QString DamagedFileName(const QString& path, const QDateTime& now) {
    return path + QStringLiteral(".poskozena-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::unique_ptr<HistoryStore> OpenHistory(const HistoryTarget& target, const QString& archiveFolder,
                                          Messages& messages) {
    auto history = std::make_unique<HistoryStore>(target, archiveFolder);
    if (history->Damaged()) {
        // The store has to let go of the file first, since Windows may refuse to rename an open
        // one.
        history.reset();
        const QString aside = MoveAside(target.sqlitePath);
        if (aside.isEmpty()) {
            messages.Info(QStringLiteral("Historie %1 je poškozená a nelze ji odsunout stranou.")
                              .arg(QDir::toNativeSeparators(target.sqlitePath)));
            return nullptr;
        }
        messages.Info(
            QStringLiteral("Historie %1 byla poškozená. Je uložena jako %2 a nová se "
                           "sestaví z archivu stažených dat.")
                .arg(QDir::toNativeSeparators(target.sqlitePath), QDir::toNativeSeparators(aside)));
        history = std::make_unique<HistoryStore>(target, archiveFolder);
        if (history->IsOpen()) SyncWithArchive(*history, archiveFolder);
    }
    if (!history->IsOpen()) {
        messages.Info(history->Error());
        return nullptr;
    }
    return history;
}

QString TryHistory(const HistoryTarget& target) {
    const HistoryStore history(target);
    if (!history.IsOpen()) return history.Error();
    return QStringLiteral("V pořádku: historii %1 lze otevřít.").arg(target.Describe());
}

}  // namespace vkm
