#pragma once
// Wall time of paced exchanges against the time their bytes need on the line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace vkm::bench {

constexpr double kLineBytesPerSecond = 240.0;  // 2400 baud, 10 bits a byte

// Wall seconds per iteration since `start`.
inline double SecondsPerIteration(const benchmark::State& state,
                                  std::chrono::steady_clock::time_point start) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(state.iterations());
}

// Reports the line's time for `bytes` as "<name>_ms" and `seconds` over it as "ratio_to_<name>".
inline void ReportBound(benchmark::State& state, const std::string& name, double bytes,
                        double seconds) {
    const double bound = bytes / kLineBytesPerSecond;
    state.counters[name + "_ms"] = 1000.0 * bound;
    state.counters["ratio_to_" + name] = seconds / bound;
}

}  // namespace vkm::bench
