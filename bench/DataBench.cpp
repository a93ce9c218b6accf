// Download and export through the main window's own handlers, offscreen: a full memory
// from a logger that answers at once (all the time is the program's), 1,000 readings
// from one that answers at the line's speed (against the line's own time), and the DBF
// and ODB exports of a full store, with the process's peak memory.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "app/Program.h"
#include "data/RecordStamps.h"
#include "sim/SimulatedLogger.h"
#include "support/RecordingMessages.h"

namespace {

using namespace vkm;

constexpr double kLineBytesPerSecond = 240.0;  // 2400 baud, 10 bits a byte

// The main window on the simulated logger, with a program folder of its own.
class Bench {
  public:
    explicit Bench(sim::LoggerConfig config) : logger(std::move(config)) {
        program.archive.Folder = folder.filePath(QStringLiteral("archiv/"));
        form = std::make_unique<TForm1>(program, folder.path() + u'/');
        program.link.OpenLink(QString::fromStdString(logger.PortPath()));
    }

    QTemporaryDir folder;
    sim::SimulatedLogger logger;
    test::RecordingMessages messages;
    Program program{messages};
    std::unique_ptr<TForm1> form;
};

// Linux: the process's resident memory now ("VmRSS:") or at its peak ("VmHWM:"), in KiB;
// the peak can be reset to the present.
double MemoryKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size()));
    }
    return 0.0;
}
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_FullMemUnpaced(benchmark::State& state) {
    sim::LoggerConfig config;
    config.fullMemoryReadings =
        32767;  // exactly the most "FullMem" asks for: no time-out at the end
    Bench bench(config);
    for (auto _ : state) bench.form->FullMem1Click();
    if (bench.program.download.Value().ReadingCount != 32767)
        state.SkipWithError("not a full memory");
    state.counters["readings"] = bench.program.download.Value().ReadingCount;
    state.counters["line_time_s"] = (2.0 * 32767 + 1) / kLineBytesPerSecond;
}
BENCHMARK(BM_FullMemUnpaced)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PrenosPaced1000(benchmark::State& state) {
    constexpr int kReadings = 1000;
    sim::LoggerConfig config;
    config.paced = true;
    config.readings = sim::PatternReadings(kReadings / 2, 2);
    Bench bench(config);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.form->PrenosButonClick();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (bench.program.download.Value().ReadingCount != kReadings)
        state.SkipWithError("download incomplete");
    // The line's lower bound: the leading byte and two bytes per reading.
    const double bound = (2.0 * kReadings + 1) / kLineBytesPerSecond;
    state.counters["line_bound_s"] = bound;
    state.counters["over_bound_pct"] =
        100.0 * (seconds / static_cast<double>(state.iterations()) - bound) / bound;
}
BENCHMARK(BM_PrenosPaced1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The store of a download: `readings` on `channels` channels at 600 s, newest at noon.
void FillStore(Program& program, int readings, int channels) {
    auto made = std::make_shared<DownloadStore>();
    DownloadStore& store = *made;
    store.ReadingCount = readings;
    store.DataChannelCount = static_cast<std::uint8_t>(channels);
    for (int k = 1; k <= readings; ++k) {
        const auto raw = sim::PatternReading(static_cast<std::size_t>(k - 1), channels);
        store.LowBytes[k] = static_cast<std::uint8_t>(raw & 0xFF);
        store.HighBytes[k] = static_cast<std::uint8_t>(raw >> 8);
    }
    store.IntervalSeconds = 600;
    TakeReference(store, QDateTime(QDate(2024, 3, 7), QTime(12, 0)));
    program.download.Replace(made);
    for (int c = 1; c <= channels; ++c) {
        program.conversion.ChannelGain[c] = 100.0;
        program.conversion.ChannelOffset[c] = 233.0;
    }
}

void Export(benchmark::State& state, bool dbf, int readings, int channels) {
    Bench bench({});
    FillStore(bench.program, readings, channels);
    (dbf ? bench.form->RB1 : bench.form->RB2)->setChecked(true);
    const QString path =
        bench.folder.filePath(dbf ? QStringLiteral("data.dbf") : QStringLiteral("data.odb"));
    double peakKiB = 0.0;
    const double beforeKiB = MemoryKiB("VmRSS:");
    for (auto _ : state) {
        bench.messages.saveAnswers.push_back(path);
        ResetPeakMemory();
        bench.form->UloBtnClick();
        peakKiB = std::max(peakKiB, MemoryKiB("VmHWM:"));
    }
    if (!bench.messages.errors.isEmpty()) state.SkipWithError("the export failed");
    state.counters["file_KiB"] = static_cast<double>(QFile(path).size()) / 1024.0;
    state.counters["rss_before_KiB"] = beforeKiB;
    state.counters["peak_rss_KiB"] = peakKiB;
}

void BM_ExportDbf16384TwoChannelRecords(benchmark::State& state) {
    Export(state, true, 2 * 16384, 2);
}
BENCHMARK(BM_ExportDbf16384TwoChannelRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_ExportOdb32767Readings(benchmark::State& state) {
    Export(state, false, 32767, 2);
}
BENCHMARK(BM_ExportOdb32767Readings)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
