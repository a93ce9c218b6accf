#pragma once
// Everything a simulated logger holds and how it behaves on the line. Its commands change the
// logger's part of it as a real logger would (channels, interval, memory, calibration); tests
// and the command set the rest.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vkm::sim {

using Milliseconds = std::chrono::milliseconds;

// Ways to misbehave; all off by default.
struct Faults {
    bool silent = false;                          // receives, but answers nothing at all
    std::optional<std::size_t> silentAfterBytes;  // nothing goes out once Sent() holds this many
    std::optional<std::size_t> cutAnswersAfter;   // every answer ends after this many bytes
    std::optional<std::size_t> sendOnlyReadings;  // 'F' sends at most this many readings
    std::size_t chunkSize = 0;             // answers go out in pieces of this many bytes (0: whole)
    Milliseconds chunkGap{0};              // pause between two pieces
    Milliseconds firstByteDelay{0};        // pause before the first byte of every answer
    std::vector<std::uint8_t> junkBefore;  // bytes sent ahead of every answer
    bool noisyHighNibbles = false;         // high bytes of readings carry arbitrary upper four bits
};

// The two bytes of the battery answer for a raw 12-bit value: low, high.
constexpr std::array<std::uint8_t, 2> BatteryBytes(std::uint16_t raw) {
    return {static_cast<std::uint8_t>(raw & 0xFF), static_cast<std::uint8_t>(raw >> 8)};
}

// What a type-2 logger answers to 'P': two groups of 11 bytes, which the program reads and drops.
std::vector<std::uint8_t> DefaultParameterBlock();

inline constexpr std::uint16_t kBatteryRaw3V6 = 1246;  // × 2.89 mV = 3.60 V

struct LoggerConfig {
    int type = 2;      // 1 or 2; only type 2 takes parameter bytes, 'P', 'Q' and calibration
    int channels = 2;  // 1-16
    // '@' answer instead of the one type and channels give (0x40 + n - 1 or 0x60 + n - 1).
    std::optional<std::uint8_t> channelAnswer;
    // First byte of the 'H' answer. With 'H' the logger reports twice the stored count.
    std::uint8_t countMarker = 'I';
    // The 16-bit count 'H' sends as it is, instead of the one the memory gives.
    std::optional<std::uint16_t> countOverride;
    std::uint8_t intervalCode = 0xB5;  // 0x96 answer: 0xB0-0xB7 = 10 s ... 60 min
    std::array<std::uint8_t, 2> battery = BatteryBytes(kBatteryRaw3V6);  // 'I' answer: low, high
    // Stored readings, oldest first, channels interleaved. Each goes out as its low byte, then
    // its high byte: a value above 4095 puts its upper bits into the high byte's upper nibble.
    std::vector<std::uint16_t> readings;
    // Readings 'E' sends before falling silent: the stored ones, then the demo pattern.
    // Unset: just the stored ones.
    std::optional<std::size_t> fullMemoryReadings;
    // 'B' answers, one per channel; channels beyond the list measure the demo pattern.
    std::vector<std::uint16_t> liveReadings;
    std::array<std::uint16_t, 8> ranges{};   // calibration range of channels 1-8
    std::array<std::uint16_t, 8> offsets{};  // calibration offset of channels 1-8
    std::uint16_t intervalPhase = 0;  // phase received with the last interval command (type 2)
    std::vector<std::uint8_t> parameterBlock = DefaultParameterBlock();  // 'P' answer (type 2)
    bool paced = false;  // answer at the line's speed (240 bytes/s) instead of at once
    Faults faults;
};

// Reading `index` of the demo pattern (channels interleaved, one record every 10 minutes):
// channel 1 a water level drifting over days, channel 2 a daily temperature wave.
std::uint16_t PatternReading(std::size_t index, int channels);

// `records` records of the demo pattern on `channels` channels.
std::vector<std::uint16_t> PatternReadings(std::size_t records, int channels);

// The demo logger: type 2, two channels, 10 min interval, 600 records, 3.60 V, paced.
LoggerConfig DemoLogger();

}  // namespace vkm::sim
