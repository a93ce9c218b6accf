#pragma once
// When each byte of an answer goes out, relative to the moment the answer may start.
#include <chrono>
#include <cstddef>
#include <vector>

#include "sim/LoggerConfig.h"

namespace vkm::sim {

using Nanoseconds = std::chrono::nanoseconds;

// 2400 baud, 10 bits a byte (start, 8 data, stop): 240 bytes a second.
inline constexpr long long kBytesPerSecond = 240;

// Time a paced line needs for `bytes` bytes, computed from the start so it never drifts.
constexpr Nanoseconds LineTime(std::size_t bytes) {
    return Nanoseconds(static_cast<long long>(bytes) * 1'000'000'000LL / kBytesPerSecond);
}

struct Timing {
    bool paced = false;
    std::size_t chunkSize = 0;  // 0: one piece
    Milliseconds chunkGap{0};
    Milliseconds firstByteDelay{0};
};

Timing TimingOf(const LoggerConfig& config);

// Offset of every byte of an answer of `count` bytes. A paced byte is due when its last bit has
// crossed the line, so byte i is due after i + 1 byte times; gaps and the delay add on top.
std::vector<Nanoseconds> ByteOffsets(std::size_t count, const Timing& timing);

}  // namespace vkm::sim
