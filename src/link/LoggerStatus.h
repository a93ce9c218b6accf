#pragma once
// What the status queries last learned about the logger.

namespace vkm {

struct LoggerStatus {
    int ChannelCount = 0;     // 1-16 from the last '@' answer; 0 when missing or invalid
    int LoggerType = 0;       // 0 before the first valid '@' answer, then 1 or 2
    int IntervalSeconds = 0;  // 10 ... 3600 after the first interval query
};

}  // namespace vkm
