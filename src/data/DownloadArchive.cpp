/*
 * Files each download that brought readings as an ODB copy and reads back what a copy's name
 * tells. ArchiveDownload goes through KeepInArchive, which has WriteArchiveCopy write the copy and
 * then adds journal entries under its file name. The outcome ends up in the store's ArchivePath
 * and the archive's NewestUnarchived, which EraseQuestion turns into a warning. CopyName and the
 * pattern in ReadArchiveName spell the same name format and have to change together.
 */
#include "data/DownloadArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdlib>

#include "core/FileReplacement.h"
#include "core/LocalTime.h"
#include "data/ArchiveJournal.h"
#include "data/OdbExport.h"

namespace vkm {
namespace {

// More copies with one reference time than anyone downloads in one interval.
constexpr int kMaxCounter = 9999;

// ReadArchiveName's pattern repeats this text; changed here alone, names of incomplete copies
// would no longer be recognised.
constexpr char kIncompleteMark[] = "-neuplne";

// "+0200", "-0330".
QString OffsetText(int offsetSeconds) {
    // The sign is dropped before dividing and written once in front: -12600 s gives 210 minutes,
    // hence "-0330".
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2%3")
        .arg(offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The counter is padded to three digits and grows to four from 1000 on, which is why the reading
// pattern accepts both lengths.
QString CopyName(const DownloadStore& store, int counter) {
    const QDateTime& reference = store.RefInstant;
    return reference.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           OffsetText(reference.offsetFromUtc()) +
           QStringLiteral("-%1").arg(counter, 3, 10, QLatin1Char('0')) +
           (store.Complete ? QString() : QString::fromLatin1(kIncompleteMark)) +
           QStringLiteral(".odb");
}

}  // namespace

QString DefaultArchiveFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/archiv/");
}

ArchiveCopy WriteArchiveCopy(const QString& folder, const DownloadStore& store) {
    ArchiveCopy copy;
    if (!QDir().mkpath(folder)) {
        copy.Error = QStringLiteral("složku nelze vytvořit");
        return copy;
    }
    // The name is taken first by creating it empty, which fails for a name in use, so that
    // copies written at the same time never share one.
    QString path;
    for (int counter = 1; counter <= kMaxCounter && path.isEmpty(); ++counter) {
        const QString candidate = QDir(folder).filePath(CopyName(store, counter));
        QFile reservation(candidate);
        if (reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = candidate;
        } else if (!QFile::exists(candidate)) {
            // The open failed although no such file exists, so the name is not the obstacle and
            // the next counter would not help.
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
    if (!replacement.Replace(ArchiveCopyText(store))) {
        copy.Error = replacement.Error();
    } else {
        copy.Path = path;
        return copy;
    }
    // Reached when the replacement failed: the empty file that reserved the name goes, and the
    // empty Path tells the caller there is no copy.
    QFile::remove(path);
    return copy;
}

namespace {

// What the copy's file cannot hold: that it came from a logger, of which type, and the
// readings a download cut short asked for.
std::vector<JournalEntry> JournalEntriesOf(const DownloadStore& store, const QString& copyName) {
    // One entry serves both kinds, so they share time, user and copy name, and a CutShort entry of
    // a logger download also carries the logger type.
    JournalEntry entry;
    entry.when = QDateTime::currentDateTimeUtc();
    entry.user = CurrentUserName();
    entry.archiveName = copyName;
    std::vector<JournalEntry> entries;
    if (store.Source == DownloadSource::Logger) {
        entry.kind = JournalEntry::Kind::FromLogger;
        entry.loggerType = store.LoggerType;
        entries.push_back(entry);
    }
    // "FullMem" leaves ExpectedCount at 0, so its incomplete downloads get no CutShort entry; 500
    // readings of 800 asked for do.
    if (!store.Complete && store.ExpectedCount > store.ReadingCount) {
        entry.kind = JournalEntry::Kind::CutShort;
        entry.expectedCount = store.ExpectedCount;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

ArchiveCopy KeepInArchive(const QString& folder, const DownloadStore& store) {
    ArchiveCopy copy = WriteArchiveCopy(folder, store);
    if (copy.Path.isEmpty()) return copy;
    // The copy stays whatever comes of the journal: its readings matter most.
    for (const JournalEntry& entry : JournalEntriesOf(store, QFileInfo(copy.Path).fileName())) {
        copy.Error = AppendToJournal(folder, entry);
        // Stopping here keeps the message: a later entry that succeeds would overwrite Error with
        // an empty text.
        if (!copy.Error.isEmpty()) break;
    }
    return copy;
}

void ArchiveDownload(DownloadArchive& archive, DownloadStore& store, Messages& messages) {
    // A download without readings leaves NewestUnarchived as it was, so the warning about an
    // earlier unarchived download stands.
    if (store.ReadingCount < 1) return;
    const ArchiveCopy copy = KeepInArchive(archive.Folder, store);
    store.ArchivePath = copy.Path;
    archive.NewestUnarchived = copy.Path.isEmpty();
    // An empty Path means the readings have no copy; an Error beside a Path concerns the journal
    // alone.
    if (archive.NewestUnarchived) {
        messages.Info(QStringLiteral("Stažená data se nepodařilo uložit do archivu %1: %2")
                          .arg(QDir::toNativeSeparators(archive.Folder), copy.Error));
    } else if (!copy.Error.isEmpty()) {
        messages.Info(QStringLiteral("Údaje o stažení se nepodařilo zapsat do deníku "
                                     "archivu %1: %2")
                          .arg(QDir::toNativeSeparators(archive.Folder), copy.Error));
    }
}

std::optional<ArchiveName> ReadArchiveName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{8}-\d{6})(?:([+-])(\d\d)(\d\d))?-\d{3,4}(-neuplne)?\.odb$)"),
        QRegularExpression::CaseInsensitiveOption);
    // For "20261025-023000+0200-001.odb" the groups are 1 the wall time, 2 the sign, 3 and 4 the
    // hours and minutes of the offset, 5 the mark, empty here.
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) return std::nullopt;
    const QDateTime wall =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    // The pattern checks digits only; month 13 passes it and is turned away here.
    if (!wall.isValid()) return std::nullopt;
    ArchiveName name;
    name.complete = match.captured(5).isEmpty();
    if (match.captured(2).isEmpty()) {
        name.reference = ResolveLocalTime(wall.date(), wall.time()).instant;
        return name;
    }
    const int minutes = match.captured(3).toInt() * 60 + match.captured(4).toInt();
    // The sign covers hours and minutes together: "-0330" gives 210 minutes and -12600 seconds.
    const int offset = (match.captured(2) == u'-' ? -60 : 60) * minutes;
    name.reference = QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, offset);
    return name;
}

bool ExactReference(const DownloadStore& store) {
    if (store.Source != DownloadSource::File) return true;
    const auto name = ReadArchiveName(QFileInfo(store.SourcePath).fileName());
    // QDateTime compares instants, so equal moments match even when their offsets differ.
    return name && name->reference == store.RefInstant;
}

QString EraseQuestion(const DownloadArchive& archive, const QString& question) {
    if (!archive.NewestUnarchived) return question;
    return QStringLiteral("Poslední stažená data nejsou uložena v archivu.\n") + question;
}

}  // namespace vkm
