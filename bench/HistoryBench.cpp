// The history: a full memory (32,767 readings) imported into SQLite and, when the run has
// a PostgreSQL server (bench/history.sh starts one), into PostgreSQL on its local socket;
// ten years of one site at 10 minutes (525,600 records, two channels) loaded from SQLite
// and drawn as "Historie" draws it, and exported to CSV.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "history/Downloads.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"
#include "history/SeriesPlot.h"
#include "plot/PlotView.h"

namespace {

using namespace vkm;

constexpr int kFullMemory = 32767;
constexpr int kInterval = 600;
constexpr int kTenYears = 525600;
constexpr int kDownloadRecords = 16425;  // 32 downloads of two channels make ten years

HistoryTarget SqliteIn(const QTemporaryDir& folder) {
    HistoryTarget target;
    target.sqlitePath = folder.filePath(QStringLiteral("historie.sqlite"));
    return target;
}

// The server of bench/history.sh, or nothing.
std::optional<HistoryTarget> Postgres() {
    const QString host = qEnvironmentVariable("VKM_TEST_PGHOST");
    if (host.isEmpty()) return std::nullopt;
    HistoryTarget target;
    target.kind = HistoryTarget::Kind::Postgres;
    target.host = host;
    target.user = qEnvironmentVariable("VKM_TEST_PGUSER");
    target.database = QStringLiteral("postgres");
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

void BM_ImportFullMemoryPostgres(benchmark::State& state) {
    const auto target = Postgres();
    if (!target) {
        state.SkipWithError("no server: run through bench/history.sh");
        return;
    }
    ImportFullMemory(state, *target);
}
BENCHMARK(BM_ImportFullMemoryPostgres)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Ten years of the site "Brno" in a SQLite file, made once for the run.
HistoryStore& TenYears() {
    static const QTemporaryDir folder;
    static HistoryStore history(SqliteIn(folder));
    static const bool made = [] {
        Conversion constants;
        constants.ChannelGain = {0, 100.0, 40.0};
        constants.ChannelOffset = {0, 233.0, -20.0};
        for (int d = 0; d < kTenYears / kDownloadRecords; ++d) {
            const auto download = test::MakeDownload(
                test::kMonday + static_cast<qint64>(d) * kDownloadRecords * kInterval,
                kDownloadRecords, kInterval);
            const ImportResult result = history.Import(*download, {});
            history.LinkSite(result.downloadId, QStringLiteral("Brno"), constants, 2);
        }
        return true;
    }();
    (void)made;
    return history;
}

qint64 Whole() {
    return std::numeric_limits<qint64>::max();
}

void BM_LoadAndDrawTenYears(benchmark::State& state) {
    HistoryStore& history = TenYears();
    PlotView view;
    view.resize(1200, 700);
    for (auto _ : state) {
        const auto series = history.Series(QStringLiteral("Brno"), 0, Whole());
        if (!series || series->points.size() != kTenYears) state.SkipWithError("not ten years");
        view.SetSeries(HistoryPlotSeries(*series));
        benchmark::DoNotOptimize(view.Render(view.size()));
    }
}
BENCHMARK(BM_LoadAndDrawTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

class NoMessages : public Messages {
  public:
    void Info(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
    QString AskSaveFile(const SaveFileRequest&) override { return {}; }
    void Error(const QString&) override {}
    void Warning(const QString&) override {}
};

void BM_ExportTenYearsCsv(benchmark::State& state) {
    HistoryStore& history = TenYears();
    const QTemporaryDir folder;
    NoDataView view;
    NoMessages messages;
    for (auto _ : state) {
        if (!ExportSiteHistory(history, QStringLiteral("Brno"), {0, Whole()},
                               folder.filePath(QStringLiteral("brno.csv")), messages, view))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportTenYearsCsv)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
