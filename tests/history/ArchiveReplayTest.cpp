// The archive folder and its journal as the history's source: a history rebuilt from them
// equals the one they were written beside, a download cut short keeps its instants, and
// programs syncing at once into one history add each download and link once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <cmath>
#include <latch>
#include <thread>

#include "HistoryBackend.h"
#include "data/ArchiveJournal.h"
#include "data/CsvExport.h"
#include "data/DbfExport.h"
#include "data/DownloadArchive.h"
#include "data/DownloadRecords.h"
#include "data/OdbExport.h"
#include "data/OdbReader.h"
#include "data/PlotSeries.h"
#include "history/DownloadIdentity.h"
#include "history/HistorySync.h"
#include "support/FileReaders.h"
#include "support/RecordingMessages.h"
#include "support/ScopedTimeZone.h"
#include "tests/history/Downloads.h"
#include "tests/history/FieldWeek.h"

namespace vkm::test {
namespace {

// Two laptops' archives synced into `target` at the same moment, each on a connection of
// its own.
std::array<SyncReport, 2> SyncAtOnce(const HistoryTarget& target, const QString (&laptops)[2]) {
    std::latch start(2);
    std::array<SyncReport, 2> reports;
    auto sync = [&](int laptop) {
        HistoryStore history(target);
        start.arrive_and_wait();
        reports[laptop] = SyncWithArchive(history, laptops[laptop]);
    };
    std::thread one(sync, 0);
    std::thread two(sync, 1);
    one.join();
    two.join();
    return reports;
}

constexpr int kInterval = 600;

Conversion Constants(double gain, double shift) {
    Conversion constants;
    constants.ChannelGain = {0, gain, gain * 2};
    constants.ChannelOffset = {0, shift, -shift};
    return constants;
}

// A download of 200 records cut short after its oldest `received`.
std::unique_ptr<DownloadStore> CutShort(qint64 firstUtc, int received) {
    auto download = MakeDownload(firstUtc, 200, kInterval);
    download->ReadingCount = received * download->DataChannelCount;
    download->Complete = false;
    return download;
}

class ArchiveReplayTest : public HistoryBackendTest {
  protected:
    QString archive() { return folder_.filePath(QStringLiteral("archiv/")); }

    // Another empty history on the same server.
    HistoryTarget OtherHistory() {
        HistoryTarget other = target_;
        if (GetParam() == Backend::Sqlite) {
            other.sqlitePath = folder_.filePath(QStringLiteral("znovu.sqlite"));
        } else {
            other.database = NewTestDatabase(target_);
        }
        return other;
    }

    // Keeps a download as the program does: the archive copy, then the history.
    qint64 Keep(HistoryStore& history, const DownloadStore& download) {
        const ArchiveCopy copy = KeepInArchive(archive(), download);
        EXPECT_TRUE(copy.Error.isEmpty()) << copy.Error.toStdString();
        const ImportResult result = history.Import(download, QFileInfo(copy.Path).fileName());
        EXPECT_NE(result.downloadId, 0) << result.error.toStdString();
        return result.downloadId;
    }

    // Everything a history holds of its downloads, sites and records, one line each.
    static QStringList Contents(const HistoryTarget& target) {
        QStringList lines;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(target.kind == HistoryTarget::Kind::Sqlite
                                                            ? QStringLiteral("QSQLITE")
                                                            : QStringLiteral("QPSQL"),
                                                        QStringLiteral("contents"));
            db.setDatabaseName(target.kind == HistoryTarget::Kind::Sqlite ? target.sqlitePath
                                                                          : target.database);
            db.setHostName(target.host);
            db.setUserName(target.user);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            const QStringList statements = {
                QStringLiteral("SELECT objekt FROM sites"),
                QStringLiteral("SELECT identity, source, logger_type, channels, interval_seconds,"
                               " reference_utc,"
                               " reference_offset, complete, expected_count, received_count,"
                               " record_count, archive_name FROM downloads"),
                QStringLiteral("SELECT d.identity, s.objekt FROM site_links l"
                               " JOIN downloads d ON d.id = l.download_id"
                               " JOIN sites s ON s.id = l.site_id"),
                QStringLiteral("SELECT d.identity, c.channel, c.gain, c.shift FROM link_constants c"
                               " JOIN downloads d ON d.id = c.download_id"),
                QStringLiteral("SELECT d.identity, COUNT(*), MIN(r.at_utc), MAX(r.at_utc),"
                               " SUM(r.raw1 + r.raw2) FROM records r"
                               " JOIN downloads d ON d.id = r.download_id GROUP BY d.identity"),
            };
            for (const QString& statement : statements) {
                EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
                while (query.next()) {
                    QStringList fields;
                    for (int i = 0; i < query.record().count(); ++i)
                        fields << query.value(i).toString();
                    lines << fields.join(u' ');
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("contents"));
        lines.sort();
        return lines;
    }

    ScopedTimeZone zone_{"Europe/Prague"};
};

TEST_P(ArchiveReplayTest, AHistoryRebuiltFromTheArchiveAndJournalEqualsTheOld) {
    {
        HistoryStore history(target_, archive());
        ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
        const qint64 whole = Keep(history, *MakeDownload(kMonday, 200, kInterval));
        const qint64 cut = Keep(history, *CutShort(kMonday + 300 * kInterval, 80));
        Keep(history, *MakeDownload(kMonday + 600 * kInterval, 50, kInterval));  // linked to none
        ASSERT_TRUE(history.LinkSite(whole, QStringLiteral("Žďár"), Constants(2, 1), 2));
        ASSERT_TRUE(history.LinkSite(cut, QStringLiteral("Žďár"), Constants(2, 1), 2));
        // Moved within the same second: the later link holds.
        ASSERT_TRUE(history.LinkSite(cut, QStringLiteral("Písek\tjez"), Constants(4, 0.5), 2));

        // An opened file from elsewhere goes into the archive with its link.
        const QString opened = folder_.filePath(QStringLiteral("jinde.odb"));
        const auto download = MakeDownload(kMonday + 900 * kInterval, 30, kInterval);
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OdbText(*download));
        file.close();
        const auto imported = ImportOdbFiles(history, {opened}, archive());
        ASSERT_TRUE(imported[0].result.added) << imported[0].result.error.toStdString();
        ASSERT_TRUE(history.LinkSite(imported[0].result.downloadId, QStringLiteral("Písek\tjez"),
                                     Constants(4, 0.5), 2));
    }
    const QStringList before = Contents(target_);
    ASSERT_EQ(before.size(), 2 + 4 + 3 + 6 + 4) << before.join(u'\n').toStdString();

    const HistoryTarget rebuilt = OtherHistory();
    HistoryStore history(rebuilt, archive());
    const SyncReport report = SyncWithArchive(history, archive());

    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.linkError.isEmpty()) << report.linkError.toStdString();
    EXPECT_EQ(report.downloadsAdded, 4);
    EXPECT_EQ(report.linksMade, 3);
    EXPECT_EQ(Contents(rebuilt), before);
    const SyncReport again = SyncWithArchive(history, archive());
    EXPECT_EQ(again.downloadsAdded + again.linksMade, 0);
    EXPECT_EQ(Contents(rebuilt), before);
}

// The transfer delivers the oldest readings first: a download cut short after 80 of 200
// records holds the oldest 80, whether stored at once or from its archive copy later.
TEST_P(ArchiveReplayTest, ADownloadCutShortIsStoredAtTheInstantsOfItsOldestRecords) {
    HistoryStore history(target_, archive());
    const auto whole = MakeDownload(kMonday, 200, kInterval);
    const auto cut = CutShort(kMonday, 80);
    const ArchiveCopy copy = KeepInArchive(archive(), *cut);
    ASSERT_FALSE(copy.Path.isEmpty()) << copy.Error.toStdString();
    for (const qint64 id : {history.Import(*whole, {}).downloadId,
                            ImportOdbFiles(history, {copy.Path}, archive())[0].result.downloadId,
                            history.Import(*cut, {}).downloadId}) {
        ASSERT_NE(id, 0);
        ASSERT_TRUE(history.LinkSite(id, QStringLiteral("Žďár"), Constants(2, 1), 2));
    }

    const auto series = history.Series(QStringLiteral("Žďár"), 0, kMonday * 2);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->points.size(), 200u);
    EXPECT_EQ(series->disagreements, 0);
    const auto downloads = history.Downloads(QStringLiteral("Žďár"));
    ASSERT_TRUE(downloads);
    ASSERT_EQ(downloads->size(), 2u);  // the copy is the download it was made of
    for (const DownloadSummary& download : *downloads) EXPECT_EQ(download.expectedCount, 400);
}

// Every reader of a download cut short after 80 of 200 records gives them the history's
// instants: DBF and CSV as written and read back, an ODB file saved and reopened (which is
// the download the history holds), and the plot.
TEST_P(ArchiveReplayTest, ACutShortDownloadHasTheHistorysInstantsInEveryExport) {
    HistoryStore history(target_, archive());
    const auto cut = CutShort(kMonday, 80);
    const qint64 id = Keep(history, *cut);
    ASSERT_TRUE(history.LinkSite(id, QStringLiteral("Žďár"), Constants(2, 1), 2));
    const auto series = history.Series(QStringLiteral("Žďár"), 0, kMonday * 2);
    ASSERT_TRUE(series);
    std::vector<qint64> stored;
    for (const SeriesPoint& point : series->points) stored.push_back(point.atUtc);
    ASSERT_EQ(stored.size(), 80u);
    ASSERT_EQ(stored.front(), kMonday);

    const auto wallUtc = [](const QDate& date, int hour, int minute) {
        return QDateTime(date, QTime(hour, minute)).toSecsSinceEpoch();
    };
    NoDataView view;
    RecordingMessages messages;
    const QString dbf = folder_.filePath(QStringLiteral("cut.dbf"));
    ASSERT_TRUE(ExportDbf(dbf, *cut, Constants(2, 1), messages, view));
    std::vector<qint64> inDbf;
    for (const QJsonValue row : ReadWithDbfread(dbf)[1].toArray()) {
        const double cas = row[1].toDouble();
        const int hour = static_cast<int>(cas);
        inDbf.push_back(wallUtc(QDate::fromString(row[0].toString(), Qt::ISODate), hour,
                                static_cast<int>(std::lround((cas - hour) * 100))));
    }
    EXPECT_EQ(inDbf, stored);

    std::vector<qint64> inCsv;
    const QList<QByteArray> lines = CsvText(*cut, Constants(2, 1), view).split('\n');
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QList<QByteArray> fields = lines[line].trimmed().split(';');
        if (fields.size() < 2) continue;
        const QTime time =
            QTime::fromString(QString::fromLatin1(fields[1]), QStringLiteral("HH:mm"));
        inCsv.push_back(wallUtc(QDate::fromString(QString::fromLatin1(fields[0]), Qt::ISODate),
                                time.hour(), time.minute()));
    }
    EXPECT_EQ(inCsv, stored);

    const QString odb = folder_.filePath(QStringLiteral("ulozeno.odb"));
    QFile file(odb);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OdbText(*cut));
    file.close();
    const SharedDownload reopened = LoadOdb(ReadOdbFile(odb).parse.contents, odb).download;
    std::vector<qint64> inOdb;
    for (int r = 1; r <= RecordCount(*reopened); ++r) inOdb.push_back(RecordUtc(*reopened, r));
    EXPECT_EQ(inOdb, stored);
    const auto imported = ImportOdbFiles(history, {odb}, archive());
    EXPECT_EQ(imported[0].result.downloadId, id) << imported[0].result.error.toStdString();
    EXPECT_FALSE(imported[0].result.added);
    EXPECT_EQ(imported[0].result.exactReference.toSecsSinceEpoch(), stored.back());

    std::vector<qint64> plotted;
    for (const qint64 ms : BuildPlotSeries(*cut, nullptr).times) plotted.push_back(ms / 1000);
    EXPECT_EQ(plotted, stored);
}

// A sync reads only the archive files that are new or changed since the last one: a copy
// spoilt since with its size and time kept is not read again, a journal with a new link
// is, a new copy is; a rebuild reads everything, and a changed time is a changed file.
TEST_P(ArchiveReplayTest, ASyncReadsOnlyWhatIsNewOrChanged) {
    HistoryStore history(target_, archive());
    const auto first = MakeDownload(kMonday, 100, kInterval);
    const QString spoilt = WriteArchiveCopy(archive(), *first).Path;
    ASSERT_EQ(SyncWithArchive(history, archive()).downloadsAdded, 1);

    const QDateTime modified = QFileInfo(spoilt).lastModified();
    QFile file(spoilt);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("x");
    file.flush();
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    JournalEntry link;
    link.when = QDateTime::fromSecsSinceEpoch(kMonday + 86400, Qt::UTC);
    link.identity = DownloadIdentity(*first);
    link.objekt = QStringLiteral("Žďár");
    link.channels = 2;
    link.constants = Constants(2, 1);
    ASSERT_TRUE(AppendToJournal(archive(), link).isEmpty());

    const SyncReport linked = SyncWithArchive(history, archive());
    EXPECT_TRUE(linked.failed.empty());
    EXPECT_EQ(linked.downloadsAdded, 0);
    EXPECT_EQ(linked.linksMade, 1);
    ASSERT_FALSE(
        WriteArchiveCopy(archive(), *MakeDownload(kMonday + 1000 * kInterval, 100, kInterval))
            .Path.isEmpty());
    const SyncReport added = SyncWithArchive(history, archive());
    EXPECT_TRUE(added.failed.empty());
    EXPECT_EQ(added.downloadsAdded, 1);
    EXPECT_EQ(added.linksMade, 0);

    EXPECT_EQ(SyncWithArchive(history, archive(), SyncScope::Everything).failed.size(), 1u);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(SyncWithArchive(history, archive()).failed.size(), 1u);
    EXPECT_EQ(Count(QStringLiteral("downloads")), 2);
}

// Two laptops, each with its archive: one download both hold, one linked on each, and one
// the second moved later to another site. Syncing at once, and again, leaves the move.
TEST_P(ArchiveReplayTest, LaptopsSyncingAtOnceAddEachDownloadAndLinkOnce) {
    const QString laptops[] = {folder_.filePath(QStringLiteral("a/")),
                               folder_.filePath(QStringLiteral("b/"))};
    const auto common = MakeDownload(kMonday, 100, kInterval);
    const QDateTime linked = QDateTime::fromSecsSinceEpoch(kMonday + 86400 * 10, Qt::UTC);
    for (int laptop = 0; laptop < 2; ++laptop) {
        const auto own = MakeDownload(kMonday + (laptop + 1) * 1000 * kInterval, 100, kInterval);
        for (const DownloadStore* download : {common.get(), own.get()}) {
            ASSERT_FALSE(WriteArchiveCopy(laptops[laptop], *download).Path.isEmpty());
            JournalEntry link;
            link.when = linked.addSecs(laptop * 60);
            link.identity = DownloadIdentity(*download);
            link.objekt = laptop == 0 ? QStringLiteral("Žďár") : QStringLiteral("Písek");
            link.channels = 2;
            link.constants = Constants(laptop + 1, 0);
            ASSERT_TRUE(AppendToJournal(laptops[laptop], link).isEmpty());
        }
    }
    { HistoryStore schema(target_); }

    const std::array<SyncReport, 2> reports = SyncAtOnce(target_, laptops);
    HistoryStore history(target_);
    const SyncReport again = SyncWithArchive(history, laptops[0]);

    for (const SyncReport& report : reports) {
        EXPECT_TRUE(report.failed.empty());
        EXPECT_TRUE(report.linkError.isEmpty()) << report.linkError.toStdString();
    }
    EXPECT_EQ(reports[0].downloadsAdded + reports[1].downloadsAdded, 3);
    EXPECT_EQ(again.downloadsAdded + again.linksMade, 0);
    EXPECT_EQ(Count(QStringLiteral("downloads")), 3);
    EXPECT_EQ(Count(QStringLiteral("site_links")), 3);
    EXPECT_EQ(Count(QStringLiteral("link_constants")), 6);
    const auto pisek = history.Downloads(QStringLiteral("Písek"));
    ASSERT_TRUE(pisek);
    EXPECT_EQ(pisek->size(), 2u);  // its own and the common one, moved there later
}

// Two technicians back from a week in the field, both syncing into one history at once:
// every download and every link is there once, and a second sync adds nothing.
TEST_P(ArchiveReplayTest, TwoWeeksOfFieldWorkSyncedAtOnceAreThereOnce) {
    const FieldWeek week;
    const QString laptops[] = {folder_.filePath(QStringLiteral("novak/")),
                               folder_.filePath(QStringLiteral("svoboda/"))};
    for (int technician = 0; technician < 2; ++technician)
        ASSERT_EQ(WriteFieldWeek(week, technician, laptops[technician]), QString());
    { HistoryStore schema(target_); }

    const std::array<SyncReport, 2> reports = SyncAtOnce(target_, laptops);

    for (const SyncReport& report : reports) {
        EXPECT_TRUE(report.failed.empty());
        EXPECT_TRUE(report.linkError.isEmpty()) << report.linkError.toStdString();
    }
    EXPECT_EQ(reports[0].downloadsAdded + reports[1].downloadsAdded, week.DownloadsOfTwo());
    EXPECT_EQ(Count(QStringLiteral("downloads")), week.DownloadsOfTwo());
    EXPECT_EQ(Count(QStringLiteral("records")), week.DownloadsOfTwo() * week.records);
    EXPECT_EQ(Count(QStringLiteral("sites")), week.DownloadsOfTwo());
    EXPECT_EQ(Count(QStringLiteral("site_links")), week.DownloadsOfTwo());
    EXPECT_EQ(Count(QStringLiteral("link_constants")), 2 * week.DownloadsOfTwo());
    HistoryStore history(target_);
    for (const QString& laptop : laptops) {
        const SyncReport again = SyncWithArchive(history, laptop);
        EXPECT_EQ(again.downloadsAdded + again.linksMade, 0);
    }
}

// A file whose header gives only the minute (saved with "-o" or "Ulož") is the download its
// archive copy holds when their readings agree and the exact instant lies in that minute,
// in either pass of an hour the clock showed twice; it takes the exact instant.
TEST_P(ArchiveReplayTest, AFileKnownToTheMinuteIsTheDownloadTheHistoryHoldsExactly) {
    const struct {
        const char* name;
        qint64 newestUtc;
        int offset;
    } cases[] = {
        {"within a minute", kMonday + 9 * 3600 + 5 * 60 + 40, 3600},
        {"second pass of 02:30", 1792891800 + 40, 3600},  // 2026-10-25 02:30:40 +01:00
    };
    HistoryStore history(target_, archive());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto download = MakeDownload(c.newestUtc - 99 * 10, 100, 10, 2, c.offset);
        const ArchiveCopy copy = KeepInArchive(archive(), *download);
        const qint64 id = history.Import(*download, QFileInfo(copy.Path).fileName()).downloadId;
        const QString saved = folder_.filePath(QStringLiteral("ulozeno.odb"));
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(OdbText(*download));
        file.close();

        const auto imported = ImportOdbFiles(history, {saved}, archive());

        ASSERT_EQ(imported[0].result.error, QString());
        EXPECT_EQ(imported[0].result.downloadId, id);
        EXPECT_FALSE(imported[0].result.added);
        EXPECT_EQ(imported[0].result.exactReference.toSecsSinceEpoch(), c.newestUtc);
        EXPECT_EQ(imported[0].result.exactReference.offsetFromUtc(), c.offset);
    }
    EXPECT_EQ(Count(QStringLiteral("downloads")), 2);
    EXPECT_EQ(QDir(archive()).entryList({QStringLiteral("*.odb")}).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveReplayTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace vkm::test
