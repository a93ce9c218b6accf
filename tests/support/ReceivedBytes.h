#pragma once
// What the simulated logger received, read once it holds the bytes a test expects: the
// logger's thread reads the port in its own time, and a byte that no answer follows (a
// silent logger) may still be unread when the program has already given up on it.
#include <chrono>

#include "sim/SimulatedLogger.h"

namespace vkm::test {

inline sim::Bytes ReceivedOnceThere(const sim::SimulatedLogger& logger, std::size_t count) {
    logger.WaitForReceived(count, std::chrono::seconds(10));
    return logger.Received();
}

}  // namespace vkm::test
