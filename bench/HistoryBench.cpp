// The history on SQLite and, when the run has a PostgreSQL server (bench/history.sh starts
// one), on PostgreSQL on its local socket: a full memory (32,767 readings) imported; ten
// years of one site at 10 minutes (525,600 records, two channels, in downloads that overlap
// their neighbours) loaded and drawn as "Historie" draws it, and exported to CSV; the list
// of sites of ten such sites against that of one download; two technicians' weeks in the
// field synced at once; the sync of an archive of a few hundred copies the history holds
// already.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/DownloadArchive.h"
#include "history/DownloadIdentity.h"
#include "history/Downloads.h"
#include "history/FieldWeek.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"
#include "history/HistorySync.h"
#include "history/SeriesPlot.h"
#include "history/TestServer.h"
#include "plot/PlotView.h"

namespace {

// Once on SQLite (0) and once on PostgreSQL (1), in milliseconds.
void OnBothBackends(benchmark::internal::Benchmark* registered) {
    registered->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

using namespace vkm;

constexpr int kFullMemory = 32767;
constexpr int kInterval = 600;
constexpr int kTenYears = 525600;
constexpr int kDownloadRecords = 16425;  // 32 downloads of two channels make ten years
constexpr int kOverlap = 1000;           // records each download shares with the next
constexpr int kSites = 10;

enum class Backend { Sqlite, Postgres };  // as the benchmarks' argument 0, 1

HistoryTarget SqliteIn(const QTemporaryDir& folder, const char* name = "historie") {
    HistoryTarget target;
    target.sqlitePath = folder.filePath(QStringLiteral("%1.sqlite").arg(QLatin1String(name)));
    return target;
}

// A new database `name` on the server of bench/history.sh, or nothing.
std::optional<HistoryTarget> NewPostgres(const char* name) {
    auto target = test::TestServer();
    if (!target) return std::nullopt;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-admin");
        admin.setHostName(target->host);
        admin.setUserName(target->user);
        admin.setDatabaseName(target->database);
        if (!admin.open()) return std::nullopt;
        QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(name)));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    target->database = QString::fromLatin1(name);
    return target;
}

// Each round stores a download not stored before: a full memory a year later than the last.
void ImportFullMemory(benchmark::State& state, const HistoryTarget& target) {
    static qint64 first = test::kMonday;
    const int channels = static_cast<int>(state.range(0));
    HistoryStore history(target);
    if (!history.IsOpen()) {
        state.SkipWithError(history.Error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const auto download =
            test::MakeDownload(first, kFullMemory / channels, kInterval, channels);
        first += 86400 * 365;
        state.ResumeTiming();
        const ImportResult result = history.Import(*download, {});
        if (!result.added) {
            state.SkipWithError(result.error.toStdString().c_str());
            break;
        }
    }
}

void BM_ImportFullMemorySqlite(benchmark::State& state) {
    const QTemporaryDir folder;
    ImportFullMemory(state, SqliteIn(folder));
}
BENCHMARK(BM_ImportFullMemorySqlite)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// With the server's own commit durability (synchronous_commit on, its default), and with
// the commit not waiting for the server's disk, as a team may choose in its string.
void BM_ImportFullMemoryPostgres(benchmark::State& state) {
    auto target = test::TestServer();
    if (!target) {
        state.SkipWithError("no server: run through bench/history.sh");
        return;
    }
    if (state.range(1) != 0) target->options = QStringLiteral("options='-csynchronous_commit=off'");
    ImportFullMemory(state, *target);
}
BENCHMARK(BM_ImportFullMemoryPostgres)
    ->ArgNames({"channels", "asyncCommit"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Ten years of the site `objekt` in `history`: each download reaches kOverlap records into
// the next one's, as downloads of a logger that was not erased do.
void StoreTenYears(HistoryStore& history, const QString& objekt, qint64 firstUtc) {
    Conversion constants;
    constants.ChannelGain = {0, 100.0, 40.0};
    constants.ChannelOffset = {0, 233.0, -20.0};
    for (int d = 0; d < kTenYears / kDownloadRecords; ++d) {
        const auto download =
            test::MakeDownload(firstUtc + static_cast<qint64>(d) * kDownloadRecords * kInterval,
                               kDownloadRecords + kOverlap, kInterval);
        const ImportResult result = history.Import(*download, {});
        history.LinkSite(result.downloadId, objekt, constants, 2);
    }
}

// Ten years of the site "Brno" in a SQLite file or a new database on the server, made
// once for the run; nothing without a server.
HistoryStore* TenYears(Backend backend) {
    static const QTemporaryDir folder;
    static std::map<Backend, std::unique_ptr<HistoryStore>> made;
    auto& history = made[backend];
    if (history) return history.get();
    const auto target = backend == Backend::Sqlite ? SqliteIn(folder, "tenyears")
                                                   : NewPostgres("vkm_bench_tenyears");
    if (!target) return nullptr;
    history = std::make_unique<HistoryStore>(*target);
    StoreTenYears(*history, QStringLiteral("Brno"), test::kMonday);
    return history.get();
}

qint64 Whole() {
    return std::numeric_limits<qint64>::max();
}

void LoadAndDrawTenYears(benchmark::State& state, Backend backend) {
    HistoryStore* history = TenYears(backend);
    if (!history) {
        state.SkipWithError("no server: run through bench/history.sh");
        return;
    }
    PlotView view;
    view.resize(1200, 700);
    for (auto _ : state) {
        const auto series = history->Series(QStringLiteral("Brno"), 0, Whole());
        if (!series || series->instants != kTenYears + kOverlap)
            state.SkipWithError("not ten years");
        view.SetSeries(HistoryPlotSeries(*series));
        benchmark::DoNotOptimize(view.Render(view.size()));
    }
}

void BM_LoadAndDrawTenYears(benchmark::State& state) {
    LoadAndDrawTenYears(state, static_cast<Backend>(state.range(0)));
}
BENCHMARK(BM_LoadAndDrawTenYears)
    ->Apply(OnBothBackends)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// `history sites` of kSites sites of ten years each (5.3 million records), or of one
// download alone (range 0), made once per backend for the run.
HistoryStore* SitesHistory(Backend backend, bool tenYears) {
    static const QTemporaryDir folder;
    static std::map<std::pair<Backend, bool>, std::unique_ptr<HistoryStore>> made;
    auto& history = made[{backend, tenYears}];
    if (history) return history.get();
    const char* name = tenYears ? "vkm_bench_sites" : "vkm_bench_one";
    const auto target = backend == Backend::Sqlite ? SqliteIn(folder, name) : NewPostgres(name);
    if (!target) return nullptr;
    history = std::make_unique<HistoryStore>(*target);
    if (!tenYears) {
        const ImportResult one =
            history->Import(*test::MakeDownload(test::kMonday, kFullMemory / 2, kInterval), {});
        history->LinkSite(one.downloadId, QStringLiteral("Brno"), {}, 2);
        return history.get();
    }
    for (int site = 0; site < kSites; ++site)
        StoreTenYears(*history, QStringLiteral("Lokalita %1").arg(site), test::kMonday + site);
    return history.get();
}

void ListSites(benchmark::State& state, Backend backend, bool tenYears) {
    HistoryStore* history = SitesHistory(backend, tenYears);
    if (!history) {
        state.SkipWithError("no server: run through bench/history.sh");
        return;
    }
    for (auto _ : state) {
        const auto sites = history->Sites();
        if (!sites || sites->empty()) state.SkipWithError("no sites");
        benchmark::DoNotOptimize(sites);
    }
}

void BM_Sites(benchmark::State& state) {
    ListSites(state, static_cast<Backend>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_Sites)
    ->ArgNames({"postgres", "tenSitesOfTenYears"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Two technicians back from a week in the field (FieldWeek: 40 visits each, 4 of them
// together, 30 days of records per download) syncing into one new history at once.
void TwoWeeksSyncedAtOnce(benchmark::State& state, Backend backend) {
    static const QTemporaryDir folder;
    static int round = 0;
    test::FieldWeek week;
    week.records = 30 * 144;
    const QString laptops[] = {folder.filePath(QStringLiteral("novak/")),
                               folder.filePath(QStringLiteral("svoboda/"))};
    for (int technician = 0; technician < 2; ++technician) {
        if (QDir(laptops[technician]).exists()) continue;
        const QString error = test::WriteFieldWeek(week, technician, laptops[technician]);
        if (!error.isEmpty()) return state.SkipWithError(error.toStdString().c_str());
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "vkm_bench_week_" + std::to_string(++round);
        const auto target =
            backend == Backend::Sqlite ? SqliteIn(folder, name.c_str()) : NewPostgres(name.c_str());
        if (!target) return state.SkipWithError("no server: run through bench/history.sh");
        { const HistoryStore schema(*target); }
        state.ResumeTiming();
        int added = 0;
        std::vector<std::thread> syncs;
        std::mutex counting;
        for (const QString& laptop : laptops) {
            syncs.emplace_back([&, laptop] {
                HistoryStore history(*target);
                const SyncReport report = SyncWithArchive(history, laptop);
                const std::lock_guard lock(counting);
                added += report.failed.empty() ? report.downloadsAdded : -1000;
            });
        }
        for (std::thread& sync : syncs) sync.join();
        if (added != week.DownloadsOfTwo()) state.SkipWithError("not every download once");
    }
}

void BM_TwoWeeksSyncedAtOnce(benchmark::State& state) {
    TwoWeeksSyncedAtOnce(state, static_cast<Backend>(state.range(0)));
}
BENCHMARK(BM_TwoWeeksSyncedAtOnce)
    ->Apply(OnBothBackends)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

// The quiet sync when a history is opened that holds every one of kCopies archive copies
// (a few years of downloads) and every link of their journal already: nothing is new.
constexpr int kCopies = 300;
constexpr int kCopyRecords = 2000;

void SyncNothingNew(benchmark::State& state, Backend backend) {
    static const QTemporaryDir folder;
    static const QString archive = folder.filePath(QStringLiteral("archiv/"));
    static std::map<Backend, std::unique_ptr<HistoryStore>> made;
    auto& history = made[backend];
    if (!history) {
        const auto target = backend == Backend::Sqlite ? SqliteIn(folder, "synced")
                                                       : NewPostgres("vkm_bench_synced");
        if (!target) {
            state.SkipWithError("no server: run through bench/history.sh");
            return;
        }
        // The first backend writes the copies and links them, which the journal keeps; the
        // other's first sync brings both in.
        QStringList identities;
        if (QDir(archive).isEmpty()) {
            for (int copy = 0; copy < kCopies; ++copy) {
                const auto download = test::MakeDownload(
                    test::kMonday + static_cast<qint64>(copy) * kCopyRecords * kInterval,
                    kCopyRecords, kInterval);
                WriteArchiveCopy(archive, *download);
                identities << DownloadIdentity(*download);
            }
        }
        history = std::make_unique<HistoryStore>(*target, archive);
        SyncWithArchive(*history, archive);
        for (const QString& identity : identities)
            history->LinkSite(history->DownloadWith(identity).value_or(0), QStringLiteral("Brno"),
                              {}, 2);
        SyncWithArchive(*history, archive);
    }
    for (auto _ : state) {
        const SyncReport report = SyncWithArchive(*history, archive);
        if (report.downloadsAdded != 0 || !report.failed.empty())
            state.SkipWithError("something was new");
    }
}

void BM_SyncNothingNew(benchmark::State& state) {
    SyncNothingNew(state, static_cast<Backend>(state.range(0)));
}
BENCHMARK(BM_SyncNothingNew)->Apply(OnBothBackends)->Repetitions(5)->ReportAggregatesOnly(true);

class NoMessages : public Messages {
  public:
    void Info(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
    QString AskSaveFile(const SaveFileRequest&) override { return {}; }
    void Error(const QString&) override {}
    void Warning(const QString&) override {}
};

void BM_ExportTenYearsCsv(benchmark::State& state) {
    HistoryStore& history = *TenYears(Backend::Sqlite);
    const QTemporaryDir folder;
    NoDataView view;
    NoMessages messages;
    for (auto _ : state) {
        const auto series = SeriesToExport(history, QStringLiteral("Brno"), {0, Whole()}, messages);
        if (!series ||
            !ExportSiteHistory(*series, QStringLiteral("Brno"),
                               folder.filePath(QStringLiteral("brno.csv")), messages, view))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportTenYearsCsv)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
