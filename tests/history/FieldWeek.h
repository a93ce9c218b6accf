#pragma once
// A technician's week in the field as the laptop keeps it: an archive folder with a download
// of every site visited, each linked to its site in the journal. Two technicians' weeks
// share the downloads of the sites both visited together (the same logger, the same data),
// which each linked on the spot.
#include <QDateTime>
#include <QSet>

#include "data/ArchiveJournal.h"
#include "data/DownloadArchive.h"
#include "history/DownloadIdentity.h"
#include "history/Downloads.h"

namespace vkm::test {

struct FieldWeek {
    int days = 5;
    int visitsPerDay = 8;
    int sharedVisits = 4;  // the first visits of the week, made by both technicians
    int records = 144;     // per download, every 10 minutes

    int Visits() const { return days * visitsPerDay; }
    // Downloads and links a server holds after both weeks: each once.
    int DownloadsOfTwo() const { return 2 * Visits() - sharedVisits; }
};

// The site of `technician`'s visit `visit`; the shared visits are to the same sites.
inline QString FieldSite(const FieldWeek& week, int technician, int visit) {
    return visit < week.sharedVisits
               ? QStringLiteral("Společná %1").arg(visit)
               : QStringLiteral("Technik %1 lokalita %2").arg(technician).arg(visit);
}

// Writes `technician`'s week into `archiveFolder`; empty, or what failed.
inline QString WriteFieldWeek(const FieldWeek& week, int technician, const QString& archiveFolder) {
    constexpr int kInterval = 600;
    Conversion constants;
    constants.ChannelGain = {0, 100.0, 40.0};
    constants.ChannelOffset = {0, 233.0, -20.0};
    for (int visit = 0; visit < week.Visits(); ++visit) {
        const bool shared = visit < week.sharedVisits;
        const int day = visit / week.visitsPerDay;
        // Each logger's data end when it was visited; another technician's loggers are others.
        const qint64 visited =
            kMonday + day * 86400 + 8 * 3600 + (visit % week.visitsPerDay) * 3600;
        const qint64 first = visited - static_cast<qint64>(week.records) * kInterval;
        // Loggers of one technician read other values than the other's.
        const int own = shared ? 0 : 17 * (technician + 1);
        const auto download = MakeDownload(
            first, week.records, kInterval, 2, 3600,
            [own](qint64 at, int channel) { return (SteadyReading(at, channel) + own) % 4096; });
        const ArchiveCopy copy = WriteArchiveCopy(archiveFolder, *download);
        if (copy.Path.isEmpty()) return copy.Error;
        JournalEntry link;
        link.when = QDateTime::fromSecsSinceEpoch(visited + 60 * (technician + 1), Qt::UTC);
        link.user = QStringLiteral("technik%1").arg(technician);
        link.identity = DownloadIdentity(*download);
        link.objekt = FieldSite(week, technician, visit);
        link.channels = 2;
        link.constants = constants;
        if (const QString error = AppendToJournal(archiveFolder, link); !error.isEmpty())
            return error;
    }
    return {};
}

}  // namespace vkm::test
