/*
 * Works out send times from the settings alone, without reading a clock or keeping state.
 */
#include "sim/Schedule.h"

namespace vkm::sim {

Timing TimingOf(const LoggerConfig& config) {
    return {config.paced, config.faults.chunkSize, config.faults.chunkGap,
            config.faults.firstByteDelay};
}

std::vector<Nanoseconds> ByteOffsets(std::size_t count, const Timing& timing) {
    std::vector<Nanoseconds> offsets(count);
    for (std::size_t i = 0; i < count; ++i) {
        Nanoseconds offset = timing.firstByteDelay;
        if (timing.paced) offset += LineTime(i + 1);
        // Integer division counts the gaps already passed: with pieces of 4, bytes 0-3 wait none,
        // byte 4 one.
        if (timing.chunkSize > 0)
            offset += static_cast<long long>(i / timing.chunkSize) * timing.chunkGap;
        offsets[i] = offset;
    }
    return offsets;
}

}  // namespace vkm::sim
