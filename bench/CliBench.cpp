// vkm-cli's main jobs: "download" of 1,000 readings from a logger that answers at the
// line's speed, against the line's own time (run in this process and as the program a
// script starts), and opening an ODB file of 32,767 readings and exporting it to DBF.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

#include "Cli.h"
#include "app/Program.h"
#include "data/DbfExport.h"
#include "data/OdbExport.h"
#include "data/OdbReader.h"
#include "data/RecordStamps.h"
#include "data/RecordingView.h"
#include "sim/SimulatedLogger.h"
#include "support/RecordingMessages.h"

namespace {

using namespace vkm;

// At 240 bytes a second the line needs 2 / 240 s, about 8.3 ms, for one two-byte reading.
constexpr double kLineBytesPerSecond = 240.0;  // 2400 baud, 10 bits a byte
constexpr int kPacedReadings = 1000;

// PatternReadings is asked for 500 records of 2 channels, which makes the 1,000 readings that
// ReportAgainstLine reckons with. Both download benchmarks must take their logger from here, or
// the bound would no longer match the transfer.
sim::LoggerConfig PacedLogger() {
    sim::LoggerConfig config;
    config.paced = true;
    config.readings = sim::PatternReadings(kPacedReadings / 2, 2);
    return config;
}

// The line's lower bound: the leading byte and two bytes per reading.
void ReportAgainstLine(benchmark::State& state, double seconds) {
    // For 1,000 readings this is 2,001 bytes / 240 = 8.3375 s.
    const double bound = (2.0 * kPacedReadings + 1) / kLineBytesPerSecond;
    state.counters["line_bound_s"] = bound;
    // `seconds` is the sum over the iterations, so it is divided by their number before the
    // comparison. Two downloads of 17.0085 s together average 8.50425 s, which is 2 % over the
    // bound.
    state.counters["over_bound_pct"] =
        100.0 * (seconds / static_cast<double>(state.iterations()) - bound) / bound;
}

// Calls cli::Run directly, so the figure holds the command's work and the line's time but no
// process start. Its counterpart below adds the start, and the difference between the two is what
// a script pays for launching the program.
void BM_CliDownloadPaced1000InProcess(benchmark::State& state) {
    sim::SimulatedLogger logger(PacedLogger());
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toLocal8Bit());  // the archive goes there
    const QString path = folder.filePath(QStringLiteral("data.odb"));
    QString out, err;
    // The command writes to these streams instead of the console, which keeps the benchmark's
    // report readable and leaves the error text at hand for SkipWithError.
    QTextStream outStream(&out), errStream(&err);
    double seconds = 0.0;
    // Starts at a failing value, so that only a run that really returned 0 passes the check after
    // the loop.
    int exitCode = -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        exitCode = cli::Run(
            {QStringLiteral("vkm-cli"), QStringLiteral("download"), QStringLiteral("--port"),
             QString::fromStdString(logger.PortPath()), QStringLiteral("-o"), path},
            {outStream, errStream, false});
        // Summed by hand because ReportAgainstLine needs the elapsed seconds as a number for its
        // counters, beside the time the library reports itself.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (exitCode != 0) state.SkipWithError(err.toStdString().c_str());
    ReportAgainstLine(state, seconds);
}
// One download takes more than 8 s, so the count is fixed at 2 instead of being left to the
// library. Real time is reported because the process mostly waits for the line, which CPU time
// would not show.
BENCHMARK(BM_CliDownloadPaced1000InProcess)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_CliDownloadPaced1000Program(benchmark::State& state) {
    sim::SimulatedLogger logger(PacedLogger());
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The folder goes into a copy of the environment that only the child receives; this process's
    // own variables stay as they are.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.path());
    double seconds = 0.0;
    int exitCode = -1;
    for (auto _ : state) {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        // The clock starts before the process does, so launching and loading the program count
        // towards the result.
        const auto start = std::chrono::steady_clock::now();
        // The program is looked for beside the benchmark's own executable, so both must be built
        // into one folder. applicationDirPath needs the application object that main creates
        // first.
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vkm-cli"),
                  {QStringLiteral("download"), QStringLiteral("--port"),
                   QString::fromStdString(logger.PortPath()), QStringLiteral("-o"),
                   folder.filePath(QStringLiteral("data.odb"))});
        // The limit is in milliseconds: 60 s, about seven times the 8.34 s that the line needs.
        cli.waitForFinished(60'000);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        exitCode = cli.exitCode();
    }
    // The child's error output is not read here, hence a fixed message.
    if (exitCode != 0) state.SkipWithError("vkm-cli download failed");
    ReportAgainstLine(state, seconds);
}
BENCHMARK(BM_CliDownloadPaced1000Program)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// An ODB file of 32,767 readings on two channels, as the program writes it.
QString WriteFullOdb(const QTemporaryDir& folder) {
    auto store = std::make_unique<DownloadStore>();
    store->ReadingCount = 32767;
    store->DataChannelCount = 2;
    // The store's arrays are filled from index 1 while the pattern counts from 0, so slot k takes
    // pattern reading k - 1.
    for (int k = 1; k <= store->ReadingCount; ++k) {
        const auto raw = sim::PatternReading(static_cast<std::size_t>(k - 1), 2);
        // Each 16-bit reading is split over two arrays: 0x1234 puts 0x34 in LowBytes and 0x12 in
        // HighBytes.
        store->LowBytes[k] = static_cast<std::uint8_t>(raw & 0xFF);
        store->HighBytes[k] = static_cast<std::uint8_t>(raw >> 8);
    }
    const QString path = folder.filePath(QStringLiteral("full.odb"));
    test::RecordingMessages messages;
    test::RecordingView view;
    store->IntervalSeconds = 600;
    store->RefInstant = QDateTime(QDate(2024, 3, 7), QTime(12, 0));
    ExportOdb(path, *store, messages, view);
    return path;
}

// The ODB file is written once, before the loop, so the timed part is only opening it and
// exporting the result. Each iteration opens the file anew and writes to the same DBF path.
void BM_OpenOdb32767AndExportDbf(benchmark::State& state) {
    QTemporaryDir folder;
    const QString odb = WriteFullOdb(folder);
    const QString dbf = folder.filePath(QStringLiteral("full.dbf"));
    test::RecordingMessages messages;
    test::RecordingView view;
    Program program(messages);
    // Channels count from 1 in the conversion arrays, as readings do in the store.
    for (int c = 1; c <= 2; ++c) {
        program.conversion.ChannelGain[c] = 100.0;
        program.conversion.ChannelOffset[c] = 233.0;
    }
    bool done = true;
    int readings = 0;
    for (auto _ : state) {
        const auto opened = OpenOdb(odb, messages);
        // The export runs only when the file opened; `opened` must be tested before its download
        // is reached.
        done = opened && ExportDbf(dbf, *opened->download, program.conversion, messages, view);
        readings = opened ? opened->download->ReadingCount : 0;
    }
    if (!done) state.SkipWithError("open or export failed");
    // The size of one file's download, not a sum over the iterations.
    state.counters["readings"] = readings;
}
BENCHMARK(BM_OpenOdb32767AndExportDbf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
