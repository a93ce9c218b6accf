// The history on SQLite and on PostgreSQL: a download once however often it comes, a
// site's series from overlapping downloads, clock changes, concurrent importers, imports
// cut short, site names that look like SQL, a schema newer than the program and one of
// the first version, and a read that fails.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <latch>
#include <thread>

#include "HistoryBackend.h"
#include "data/DownloadArchive.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/HistorySync.h"
#include "support/ScopedTimeZone.h"
#include "tests/history/Downloads.h"

namespace vkm::test {
namespace {

class HistoryStoreTest : public HistoryBackendTest {
  protected:
    // The archive copy of `store`, as the program writes it after a download.
    QString ArchiveCopyOf(const DownloadStore& store) {
        const ArchiveCopy copy = WriteArchiveCopy(archive(), store);
        EXPECT_FALSE(copy.Path.isEmpty()) << copy.Error.toStdString();
        return copy.Path;
    }
    QString archive() { return folder_.filePath(QStringLiteral("archiv/")); }

    ScopedTimeZone zone_{"Europe/Prague"};
};

TEST_P(HistoryStoreTest, TheSameDownloadGoesInOnceWhateverFileItComesFrom) {
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    const auto download = MakeDownload(kMonday, 500, 600);

    const ImportResult first = history.Import(*download, QStringLiteral("a.odb"));
    ASSERT_TRUE(first.added) << first.error.toStdString();
    const ImportResult again = history.Import(*download, QStringLiteral("b.odb"));
    const auto fromFile = ImportOdbFiles(history, {ArchiveCopyOf(*download)}, archive());

    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.downloadId, first.downloadId);
    ASSERT_EQ(fromFile.size(), 1u);
    EXPECT_FALSE(fromFile[0].result.added) << fromFile[0].result.error.toStdString();
    EXPECT_EQ(fromFile[0].result.downloadId, first.downloadId);
    EXPECT_EQ(Count(QStringLiteral("downloads")), 1);
    EXPECT_EQ(Count(QStringLiteral("records")), 500);
}

struct Stretch {
    int first = 0;  // in intervals after kMonday
    int records = 0;
    int differentAt = -1;  // an interval whose readings this download has otherwise
};

struct SeriesCase {
    const char* name;
    std::vector<Stretch> downloads;
    int points;
    int disagreements;
    std::vector<int> gapsBefore;  // indices of points after a gap
};

TEST_P(HistoryStoreTest, ASiteSeriesHoldsEveryInstantOnceUnlessDownloadsDisagree) {
    const std::vector<SeriesCase> cases = {
        {"overlapping", {{0, 10}, {5, 10}, {10, 10}}, 20, 0, {}},
        {"disagreeing", {{0, 10}, {5, 10, 7}}, 16, 1, {}},
        {"gapped", {{0, 5}, {10, 5}}, 10, 0, {5}},
        {"older stored later", {{10, 10}, {0, 12}, {5, 3, 6}}, 21, 1, {}},
    };
    constexpr int kInterval = 600;
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString site = QString::fromUtf8(c.name);
        for (const Stretch& stretch : c.downloads) {
            const ReadingAt reading = [&](qint64 atUtc, int channel) {
                const bool different = atUtc == kMonday + stretch.differentAt * kInterval;
                return SteadyReading(atUtc, channel) + (different ? 1 : 0);
            };
            const auto download = MakeDownload(kMonday + stretch.first * kInterval, stretch.records,
                                               kInterval, 2, 3600, reading);
            const ImportResult result = history.Import(*download, {});
            ASSERT_NE(result.downloadId, 0) << result.error.toStdString();
            Conversion constants;
            constants.ChannelGain = {0, 2.0, 4.0};
            constants.ChannelOffset = {0, 100.0, -10.0};
            ASSERT_TRUE(history.LinkSite(result.downloadId, site, constants, 2));
        }
        const auto series = history.Series(site, 0, kMonday * 2);
        ASSERT_TRUE(series);
        EXPECT_EQ(static_cast<int>(series->points.size()), c.points);
        EXPECT_EQ(series->disagreements, c.disagreements);
        std::vector<int> gaps;
        for (std::size_t i = 0; i < series->points.size(); ++i) {
            const SeriesPoint& point = series->points[i];
            if (point.gapBefore) gaps.push_back(static_cast<int>(i));
            EXPECT_DOUBLE_EQ(series->Value(point, 1), point.raw[0] / 2.0 + 100.0);
            EXPECT_DOUBLE_EQ(series->Value(point, 2), point.raw[1] / 4.0 - 10.0);
            if (i > 0) {
                EXPECT_LE(series->points[i - 1].atUtc, point.atUtc);
            }
        }
        EXPECT_EQ(gaps, c.gapsBefore);
    }
}

// An update writes PostgreSQL's rows anew after the others: a download's records no longer
// lie in time order, and its series still comes in that order with each reading its own.
TEST_P(HistoryStoreTest, RecordsStoredOutOfTimeOrderComeBackInIt) {
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    const ImportResult result = history.Import(*MakeDownload(kMonday, 300, 600), {});
    ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("Brno"), {}, 2));
    QSqlQuery update(Peek());
    ASSERT_TRUE(update.exec(QStringLiteral("UPDATE records SET raw1 = raw1 WHERE at_utc < %1")
                                .arg(kMonday + 150 * 600)));

    const auto series = history.Series(QStringLiteral("Brno"), 0, kMonday * 2);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->points.size(), 300u);
    for (std::size_t i = 0; i < series->points.size(); ++i) {
        const SeriesPoint& point = series->points[i];
        ASSERT_EQ(point.atUtc, kMonday + static_cast<qint64>(i) * 600);
        EXPECT_EQ(point.raw[0], SteadyReading(point.atUtc, 1));
        EXPECT_FALSE(point.gapBefore || point.disputed);
    }
}

// A window of time holds the records of every download from its first instant to its last,
// both included, and nothing of a download wholly outside it.
TEST_P(HistoryStoreTest, ASeriesBetweenTwoInstantsHoldsThoseAtBothEnds) {
    struct Window {
        const char* name;
        int from;  // in intervals after kMonday
        int to;
        int firstPoint;  // -1: none
        int points;
    };
    const std::vector<Window> windows = {
        {"inside both downloads", 3, 12, 3, 10},       {"one instant", 7, 7, 7, 1},
        {"the second download alone", 16, 100, 16, 4}, {"before every record", -50, -1, -1, 0},
        {"after every record", 20, 30, -1, 0},
    };
    constexpr int kInterval = 600;
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    for (const int first : {0, 8}) {
        const ImportResult result =
            history.Import(*MakeDownload(kMonday + first * kInterval, 12, kInterval, 3, 3600), {});
        ASSERT_TRUE(result.added) << result.error.toStdString();
        ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("Brno"), {}, 3));
    }
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const auto series = history.Series(QStringLiteral("Brno"), kMonday + w.from * kInterval,
                                           kMonday + w.to * kInterval);
        ASSERT_TRUE(series) << history.Error().toStdString();
        ASSERT_EQ(static_cast<int>(series->points.size()), w.points);
        for (int i = 0; i < w.points; ++i) {
            const SeriesPoint& point = series->points[static_cast<std::size_t>(i)];
            EXPECT_EQ(point.atUtc, kMonday + (w.firstPoint + i) * kInterval);
            EXPECT_EQ(point.raw[2], SteadyReading(point.atUtc, 3));
        }
    }
}

// Readings over their whole 12 bits, the lowest and highest among them.
int FullRangeReading(qint64 atUtc, int channel) {
    const qint64 record = atUtc / 600;
    if (record % 7 == 0) return 4095;
    if (record % 11 == 0) return 0;
    return static_cast<int>((record * 769 + channel * 1031) % 4096);
}

// Records go in by batches whose size depends on the channel count; 300 records fill
// several and leave a part of one for every count.
TEST_P(HistoryStoreTest, EveryReadingOfEveryChannelCountComesBackAsStored) {
    constexpr int kRecords = 300;
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    for (int channels = 1; channels <= kHistoryChannels; ++channels) {
        SCOPED_TRACE(channels);
        const qint64 first = kMonday + channels * 86400;
        const ImportResult result = history.Import(
            *MakeDownload(first, kRecords, 600, channels, 3600, FullRangeReading), {});
        ASSERT_TRUE(result.added) << result.error.toStdString();
        const QString site = QString::number(channels);
        ASSERT_TRUE(history.LinkSite(result.downloadId, site, {}, channels));

        const auto series = history.Series(site, 0, kMonday * 2);
        ASSERT_TRUE(series) << history.Error().toStdString();
        ASSERT_EQ(series->points.size(), std::size_t{kRecords});
        for (int r = 0; r < kRecords; ++r) {
            const SeriesPoint& point = series->points[static_cast<std::size_t>(r)];
            EXPECT_EQ(point.atUtc, first + r * 600);
            for (int c = 1; c <= kHistoryChannels; ++c) {
                const int stored = c <= channels ? FullRangeReading(point.atUtc, c) : 0;
                EXPECT_EQ(point.raw[static_cast<std::size_t>(c - 1)], stored) << r << ' ' << c;
            }
        }
    }
}

// A site whose downloads have different channel counts: each point holds its own
// download's channels and 0 on the others.
TEST_P(HistoryStoreTest, ASiteOfDifferentChannelCountsKeepsEachDownloadsReadings) {
    constexpr int kRecords = 20;
    const std::vector<int> channelCounts = {1, 4, 2, 8, 3};
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    for (std::size_t d = 0; d < channelCounts.size(); ++d) {
        const auto download = MakeDownload(kMonday + static_cast<qint64>(d) * kRecords * 600,
                                           kRecords, 600, channelCounts[d], 3600, FullRangeReading);
        const ImportResult result = history.Import(*download, {});
        ASSERT_TRUE(result.added) << result.error.toStdString();
        ASSERT_TRUE(
            history.LinkSite(result.downloadId, QStringLiteral("Brno"), {}, channelCounts[d]));
    }

    const auto series = history.Series(QStringLiteral("Brno"), 0, kMonday * 2);
    ASSERT_TRUE(series) << history.Error().toStdString();
    EXPECT_EQ(series->channels, 8);
    ASSERT_EQ(series->points.size(), channelCounts.size() * kRecords);
    for (std::size_t i = 0; i < series->points.size(); ++i) {
        const SeriesPoint& point = series->points[i];
        const int channels = channelCounts[i / kRecords];
        EXPECT_EQ(series->Channels(point), channels);
        for (int c = 1; c <= kHistoryChannels; ++c) {
            const int stored = c <= channels ? FullRangeReading(point.atUtc, c) : 0;
            EXPECT_EQ(point.raw[static_cast<std::size_t>(c - 1)], stored) << i << ' ' << c;
        }
    }
}

TEST_P(HistoryStoreTest, RecordsAcrossAClockChangeStayAnIntervalApart) {
    // The newest record at 03:30 CET on 25 October 2026, an hour after the clocks went
    // back: the thirty records before it cover the hour 02:00-03:00 shown twice.
    const qint64 newestUtc =
        QDateTime(QDate(2026, 10, 25), QTime(2, 30), Qt::UTC).toSecsSinceEpoch();
    const auto download = MakeDownload(newestUtc - 29 * 600, 30, 600);
    HistoryStore history(target_);
    const ImportResult result = history.Import(*download, {});
    ASSERT_TRUE(result.added) << result.error.toStdString();
    ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("Brno"), {}, 2));

    const auto series = history.Series(QStringLiteral("Brno"), 0, newestUtc);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->points.size(), 30u);
    for (std::size_t i = 1; i < series->points.size(); ++i)
        EXPECT_EQ(series->points[i].atUtc - series->points[i - 1].atUtc, 600);
    EXPECT_EQ(series->points.back().atUtc, newestUtc);
    EXPECT_EQ(series->disagreements, 0);
    const auto downloads = history.Downloads(QStringLiteral("Brno"));
    ASSERT_TRUE(downloads && downloads->size() == 1u);
    EXPECT_EQ(downloads->front().reference.offsetFromUtc(), 3600);
    EXPECT_EQ(downloads->front().reference.toSecsSinceEpoch(), newestUtc);
}

// A site's records are counted from its downloads' first and last instants, and from the
// records themselves where downloads of another interval or phase overlap in time.
TEST_P(HistoryStoreTest, SitesCountEachInstantOnceAndComeInCzechOrder) {
    struct Span {
        qint64 first;  // seconds after kMonday
        int records;
        int interval;
    };
    const struct {
        const char* objekt;
        std::vector<Span> downloads;
        qint64 instants;
    } sites[] = {
        {"Hodonín", {{0, 10, 600}, {0, 60, 60}}, 64},
        {"Cheb", {{0, 10, 600}}, 10},
        {"Dačice", {{0, 10, 600}, {300, 10, 600}}, 20},
        {"Čáslav", {{0, 10, 600}, {20 * 600, 5, 600}}, 15},
        {"Cvikov", {{0, 10, 600}, {5 * 600, 10, 600}, {10 * 600, 10, 600}}, 20},
    };
    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    // Every site's downloads are its own: a day apart from the other sites'.
    qint64 day = 0;
    for (const auto& site : sites) {
        day += 86400;
        for (const Span& span : site.downloads) {
            const ImportResult result = history.Import(
                *MakeDownload(kMonday + day + span.first, span.records, span.interval), {});
            ASSERT_TRUE(result.added) << result.error.toStdString();
            ASSERT_TRUE(history.LinkSite(result.downloadId, QString::fromUtf8(site.objekt), {}, 2));
        }
    }
    const auto found = history.Sites();
    ASSERT_TRUE(found) << history.Error().toStdString();
    QStringList order;
    for (const SiteSummary& summary : *found) {
        order << summary.objekt;
        for (const auto& site : sites) {
            if (summary.objekt != QString::fromUtf8(site.objekt)) continue;
            EXPECT_EQ(summary.downloads, static_cast<int>(site.downloads.size())) << site.objekt;
            EXPECT_EQ(summary.records, site.instants) << site.objekt;
        }
    }
    EXPECT_EQ(order, QStringList({"Cvikov", "Čáslav", "Dačice", "Hodonín", "Cheb"}));
}

TEST_P(HistoryStoreTest, TwoImportersAtOnceAddTheDownloadOnce) {
    const auto download = MakeDownload(kMonday, 2000, 600);
    std::latch start(2);
    ImportResult results[2];
    auto importer = [&](ImportResult& result) {
        HistoryStore history(target_);
        start.arrive_and_wait();
        result = history.Import(*download, {});
    };
    std::thread one(importer, std::ref(results[0]));
    std::thread two(importer, std::ref(results[1]));
    one.join();
    two.join();

    for (const ImportResult& result : results)
        ASSERT_NE(result.downloadId, 0) << result.error.toStdString();
    EXPECT_EQ(results[0].downloadId, results[1].downloadId);
    EXPECT_NE(results[0].added, results[1].added);
    EXPECT_EQ(Count(QStringLiteral("downloads")), 1);
    EXPECT_EQ(Count(QStringLiteral("records")), 2000);
}

struct Interrupted {};

TEST_P(HistoryStoreTest, AnImportCutShortLeavesNoPartOfTheDownload) {
    // Cut after the first batch, after half the records, and with every record in but
    // before the commit.
    const auto download = MakeDownload(kMonday, 20000, 600);
    HistoryStore history(target_);
    for (const int cutAt : {1, 10000, 20000}) {
        SCOPED_TRACE(cutAt);
        EXPECT_THROW(history.Import(*download, {},
                                    [&](int stored) {
                                        if (stored >= cutAt) throw Interrupted{};
                                    }),
                     Interrupted);
        EXPECT_EQ(Count(QStringLiteral("downloads")), 0);
        EXPECT_EQ(Count(QStringLiteral("records")), 0);
    }
    EXPECT_TRUE(history.Import(*download, {}).added);
    EXPECT_EQ(Count(QStringLiteral("records")), 20000);
}

TEST_P(HistoryStoreTest, SiteNamesAreKeptAsWritten) {
    const QStringList names = {
        QStringLiteral("O'Brien; DROP TABLE sites; --"),
        QStringLiteral("Žďár \"nad\" Sázavou – čerpací stanice"),
        QStringLiteral("a');DELETE FROM records;--"),
    };
    HistoryStore history(target_);
    for (int i = 0; i < names.size(); ++i) {
        const auto download = MakeDownload(kMonday + i * 86400, 10, 600);
        const ImportResult result = history.Import(*download, names[i] + QStringLiteral(".odb"));
        ASSERT_TRUE(history.LinkSite(result.downloadId, names[i], {}, 2))
            << history.Error().toStdString();
    }
    const auto sites = history.Sites();
    ASSERT_TRUE(sites);
    QStringList found;
    for (const SiteSummary& site : *sites) {
        found << site.objekt;
        EXPECT_EQ(site.downloads, 1);
        EXPECT_EQ(site.records, 10);
    }
    EXPECT_EQ(found, QStringList({names[2], names[0], names[1]}));
    EXPECT_EQ(Count(QStringLiteral("records")), 30);
}

TEST_P(HistoryStoreTest, ANewerSchemaIsRefusedAndTheCurrentOneKept) {
    {
        HistoryStore history(target_);
        ASSERT_TRUE(history.Import(*MakeDownload(kMonday, 10, 600), {}).added);
    }
    {
        HistoryStore again(target_);
        ASSERT_TRUE(again.IsOpen()) << again.Error().toStdString();
        EXPECT_FALSE(again.Import(*MakeDownload(kMonday, 10, 600), {}).added);
    }
    QSqlQuery(Peek()).exec(QStringLiteral("UPDATE history_schema SET version = 99"));
    HistoryStore newer(target_);
    EXPECT_FALSE(newer.IsOpen());
    EXPECT_TRUE(newer.Error().contains(QStringLiteral("novější"))) << newer.Error().toStdString();
}

// A history of the first version: its records kept a reference to their download, which
// PostgreSQL checked row by row, its downloads no first and last instant, and it listed no
// synced files. Brought up to date, it keeps every record, drops the reference and fills
// the instants in, so that its sites are counted as a new history counts them.
TEST_P(HistoryStoreTest, AFirstVersionHistoryIsBroughtUpToDateWithItsRecords) {
    {
        HistoryStore history(target_);
        for (const qint64 first : {kMonday, kMonday + 5 * 600}) {
            const ImportResult result = history.Import(*MakeDownload(first, 10, 600), {});
            ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("Brno"), {}, 2));
        }
    }
    QSqlQuery peek(Peek());
    QStringList firstVersion = {QStringLiteral("UPDATE history_schema SET version = 1"),
                                QStringLiteral("ALTER TABLE downloads DROP COLUMN first_utc"),
                                QStringLiteral("ALTER TABLE downloads DROP COLUMN last_utc"),
                                QStringLiteral("DROP TABLE synced_files")};
    if (GetParam() == Backend::Postgres) {
        firstVersion << QStringLiteral(
            "ALTER TABLE records ADD FOREIGN KEY (download_id)"
            " REFERENCES downloads (id) ON DELETE CASCADE");
    }
    for (const QString& statement : firstVersion)
        ASSERT_TRUE(peek.exec(statement)) << peek.lastError().text().toStdString();

    HistoryStore history(target_);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    ASSERT_TRUE(peek.exec(QStringLiteral("SELECT version FROM history_schema")) && peek.next());
    EXPECT_EQ(peek.value(0).toInt(), kHistorySchemaVersion);
    ASSERT_TRUE(peek.exec(QStringLiteral("SELECT first_utc, last_utc FROM downloads ORDER BY id")));
    for (const qint64 first : {kMonday, kMonday + 5 * 600}) {
        ASSERT_TRUE(peek.next());
        EXPECT_EQ(peek.value(0).toLongLong(), first);
        EXPECT_EQ(peek.value(1).toLongLong(), first + 9 * 600);
    }
    peek.finish();
    const ImportResult later = history.Import(*MakeDownload(kMonday + 20 * 600, 10, 600), {});
    ASSERT_TRUE(later.added) << later.error.toStdString();
    ASSERT_TRUE(history.LinkSite(later.downloadId, QStringLiteral("Brno"), {}, 2));
    const auto series = history.Series(QStringLiteral("Brno"), 0, kMonday * 2);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->points.size(), 25u);
    const auto sites = history.Sites();
    ASSERT_TRUE(sites && sites->size() == 1);
    EXPECT_EQ(sites->front().downloads, 3);
    EXPECT_EQ(sites->front().records, 25);
    if (GetParam() == Backend::Postgres) {
        ASSERT_TRUE(peek.exec(QStringLiteral("SELECT COUNT(*) FROM pg_constraint"
                                             " WHERE conrelid = 'records'::regclass"
                                             " AND contype = 'f'")) &&
                    peek.next());
        EXPECT_EQ(peek.value(0).toInt(), 0);
    }
}

TEST_P(HistoryStoreTest, ARebuildFromTheArchiveHoldsEveryDownloadAsImported) {
    std::vector<std::unique_ptr<DownloadStore>> downloads;
    for (const int first : {0, 100, 150}) {
        downloads.push_back(MakeDownload(kMonday + first * 600, 200, 600));
        ArchiveCopyOf(*downloads.back());
    }
    HistoryStore history(target_);
    EXPECT_TRUE(SyncWithArchive(history, archive()).failed.empty());
    EXPECT_EQ(Count(QStringLiteral("downloads")), 3);
    for (const auto& download : downloads) EXPECT_FALSE(history.Import(*download, {}).added);
    EXPECT_EQ(Count(QStringLiteral("downloads")), 3);
}

// A read that fails says what the database said, not only that a statement failed.
TEST_P(HistoryStoreTest, AFailedReadGivesTheDatabasesReason) {
    HistoryStore history(target_);
    const auto download = MakeDownload(kMonday, 10, 600);
    const ImportResult result = history.Import(*download, QStringLiteral("a.odb"));
    ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("Brno"), {}, 2))
        << history.Error().toStdString();
    QSqlQuery drop(Peek());
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE link_constants")))
        << drop.lastError().text().toStdString();

    EXPECT_FALSE(history.LinkOf(result.downloadId));
    EXPECT_TRUE(history.Error().contains(u"link_constants")) << history.Error().toStdString();
    EXPECT_FALSE(history.Series(QStringLiteral("Brno"), 0, kMonday * 2));
    EXPECT_TRUE(history.Error().contains(u"link_constants")) << history.Error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, HistoryStoreTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace vkm::test
