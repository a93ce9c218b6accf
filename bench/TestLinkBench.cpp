// The port window's link test against a logger that answers at the line's real speed,
// next to the time the line itself needs for the bytes exchanged.
#include <benchmark/benchmark.h>

#include <chrono>

#include "LineBound.h"
#include "link/SerialLink.h"
#include "link/TestLink.h"
#include "sim/SimulatedLogger.h"

namespace {

// A type-1 logger with 2 channels: requests '@', 'H', 'B'; answers 1 + 3 + (1 + 2 × 2)
// bytes, at 2400 baud, 10 bits a byte. The simulator paces only what it sends: over a
// pseudo-terminal the requests arrive at once, so against it the answer bytes are the
// bound; on a real line all 12 bytes are.
constexpr double kAnswerBytes = 9.0;
constexpr double kExchangedBytes = 3.0 + kAnswerBytes;

void BM_TestLinkPaced(benchmark::State& state) {
    vkm::sim::LoggerConfig config;
    config.type = 1;
    config.channels = 2;
    config.paced = true;
    vkm::sim::SimulatedLogger logger(config);
    vkm::SerialLink link;
    link.OpenLink(QString::fromStdString(logger.PortPath()));
    bool allPassed = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) allPassed = vkm::TestLink(link) && allPassed;
    const double secondsPerTest = vkm::bench::SecondsPerIteration(state, start);
    if (!allPassed) state.SkipWithError("the logger did not pass the test");
    vkm::bench::ReportBound(state, "answer_bound", kAnswerBytes, secondsPerTest);
    vkm::bench::ReportBound(state, "line_bound", kExchangedBytes, secondsPerTest);
}
BENCHMARK(BM_TestLinkPaced)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
