// The live readout's tick and "Set Call" against a logger that answers at the line's real
// speed, next to the time the line itself needs for the bytes exchanged.
#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <map>
#include <utility>

#include "LineBound.h"
#include "link/SerialLink.h"
#include "service/Calibration.h"
#include "service/Readout.h"
#include "sim/SimulatedLogger.h"

namespace {

// 2400 baud, 10 bits a byte.

class Grid : public vkm::GridCells {
  public:
    QString Cell(int column, int row) const override {
        const auto found = cells_.find({column, row});
        return found == cells_.end() ? QString() : found->second;
    }
    void SetCell(int column, int row, const QString& text) override {
        cells_[{column, row}] = text;
    }

  private:
    std::map<std::pair<int, int>, QString> cells_;
};

// Wall time per iteration over the line's time for `lineBytes` bytes.
void ReportAgainstLine(benchmark::State& state, std::chrono::steady_clock::time_point start,
                       double lineBytes) {
    vkm::bench::ReportBound(state, "line_bound", lineBytes,
                            vkm::bench::SecondsPerIteration(state, start));
}

// One tick: the request, the echo and two bytes per channel.
void BM_ReadoutTickPaced(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    vkm::sim::LoggerConfig config;
    config.paced = true;
    config.channels = channels;
    vkm::sim::SimulatedLogger logger(config);
    vkm::SerialLink link;
    link.OpenLink(QString::fromStdString(logger.PortPath()));
    Grid grid;
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        failed |= vkm::ReadoutTick(link, channels, grid) != vkm::readout::kTickMs;
    }
    ReportAgainstLine(state, start, 2.0 + 2.0 * channels);
    if (failed) state.SkipWithError("a tick missed a byte");
}
BENCHMARK(BM_ReadoutTickPaced)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// "Set Call": 64 bytes, each answered by one byte.
void BM_SetCallPaced(benchmark::State& state) {
    vkm::sim::LoggerConfig config;
    config.paced = true;
    vkm::sim::SimulatedLogger logger(config);
    vkm::SerialLink link;
    link.OpenLink(QString::fromStdString(logger.PortPath()));
    Grid grid;
    for (int channel = 1; channel <= vkm::calibration::kChannels; ++channel) {
        grid.SetCell(vkm::calibration::kRangeColumn, channel, QString::number(4000 + channel));
        grid.SetCell(vkm::calibration::kOffsetColumn, channel, QString::number(channel));
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vkm::WriteCalibration(link, grid);
    ReportAgainstLine(state, start, 64.0 + 64.0);
    if (logger.Snapshot().ranges[7] != 4008) state.SkipWithError("the logger did not store");
}
BENCHMARK(BM_SetCallPaced)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
