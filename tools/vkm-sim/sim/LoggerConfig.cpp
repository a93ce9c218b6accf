/*
 * Computes the data a simulated logger starts with: the default parameter block, a demo pattern
 * and a complete demo configuration. The pattern depends only on index and channel count, with no
 * random source or stored state, so a reading can be recomputed on its own and comes out the same.
 * PatternReadings fills a list from it, and DemoLogger takes its stored memory from there.
 */
#include "sim/LoggerConfig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vkm::sim {

namespace {

constexpr double kRecordsPerDay = 24 * 6;  // one record every 10 minutes

double Wave(double record, double periodRecords) {
    return std::sin(2 * std::numbers::pi * record / periodRecords);
}

}  // namespace

std::vector<std::uint8_t> DefaultParameterBlock() {
    std::vector<std::uint8_t> block(22);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
    return block;
}

std::uint16_t PatternReading(std::size_t index, int channels) {
    // At least 1, so the division below holds for zero or negative counts. With two channels,
    // index 5 is record 2, channel 1.
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    const auto record = static_cast<double>(index / width);
    const auto channel = static_cast<int>(index % width);
    double value = 0;
    switch (channel) {
        case 0:  // water level: a three-day swell with a small daily ripple
            value =
                1800 + 300 * Wave(record, 3 * kRecordsPerDay) + 40 * Wave(record, kRecordsPerDay);
            break;
        case 1:  // temperature: coldest in the early morning
            // The quarter-day shift puts the low at record 0 (1750) and the high at record 72
            // (2250).
            value = 2000 + 250 * Wave(record - kRecordsPerDay / 4, kRecordsPerDay);
            break;
        default:  // further channels: slow waves at different heights
            value = 500 + 200 * channel + 100 * Wave(record, kRecordsPerDay + 24 * channel);
            break;
    }
    // Keeps the value in 12 bits; lround returns long, so the limits must be long too.
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 4095L));
}

std::vector<std::uint16_t> PatternReadings(std::size_t records, int channels) {
    std::vector<std::uint16_t> readings(records * static_cast<std::size_t>(std::max(channels, 1)));
    for (std::size_t i = 0; i < readings.size(); ++i) readings[i] = PatternReading(i, channels);
    return readings;
}

LoggerConfig DemoLogger() {
    LoggerConfig config;
    config.type = 2;
    config.channels = 2;
    config.intervalCode = 0xB5;
    config.battery = BatteryBytes(kBatteryRaw3V6);
    config.readings = PatternReadings(600, config.channels);
    config.paced = true;
    return config;
}

}  // namespace vkm::sim
