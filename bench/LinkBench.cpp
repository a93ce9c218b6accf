// "Info" against a logger that answers at the line's real speed, next to the
// time the line itself needs for the bytes exchanged.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

#include "LineBound.h"
#include "app/Program.h"
#include "link/ShowInfo.h"
#include "sim/SimulatedLogger.h"
#include "support/RecordingMessages.h"

namespace {

class SilentPanel : public vkm::StatusPanel {
  public:
    void ClearPanel() override {}
    void ShowLine(int, const QString&) override {}
};

class ProcessingPump : public vkm::EventPump {
  public:
    void LetWindowRepaint() override { QCoreApplication::processEvents(); }
};

// 4 request bytes and 7 answer bytes at 2400 baud, 10 bits a byte. The simulator paces
// only what it sends: over a pseudo-terminal the requests arrive at once, so against it
// the answer bytes are the bound; on a real line all 11 bytes are.
constexpr double kAnswerBytes = 7.0;
constexpr double kExchangedBytes = 4.0 + kAnswerBytes;

void BM_ShowInfoPaced(benchmark::State& state) {
    vkm::sim::LoggerConfig config;
    config.paced = true;
    vkm::sim::SimulatedLogger logger(config);
    vkm::test::RecordingMessages messages;
    vkm::Program program(messages);
    program.settings.PortName = QString::fromStdString(logger.PortPath());
    SilentPanel panel;
    ProcessingPump pump;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vkm::ShowInfo(program.logger, panel, pump);
    const double secondsPerInfo = vkm::bench::SecondsPerIteration(state, start);
    if (!messages.infos.isEmpty()) state.SkipWithError("the logger did not answer");
    vkm::bench::ReportBound(state, "answer_bound", kAnswerBytes, secondsPerInfo);
    vkm::bench::ReportBound(state, "line_bound", kExchangedBytes, secondsPerInfo);
}
BENCHMARK(BM_ShowInfoPaced)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
