#pragma once
// A SerialLink opened on a simulated logger over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "link/SerialLink.h"
#include "sim/SimulatedLogger.h"

namespace vkm::test {

// Time-outs halve: a missing byte costs 1 s instead of 2 s, and an answer that is merely
// late on a busy machine (the logger's thread waiting for its turn) still counts.
inline constexpr double kFastTimeScale = 0.5;

class LinkFixture : public ::testing::Test {
  protected:
    void StartLogger(sim::LoggerConfig config = {}) {
        logger = std::make_unique<sim::SimulatedLogger>(std::move(config));
        link.OpenLink(QString::fromStdString(logger->PortPath()));
        ASSERT_EQ(link.LinkError(), 0) << link.LinkErrorText().toStdString();
    }

    std::unique_ptr<sim::SimulatedLogger> logger;
    SerialLink link{kFastTimeScale};
};

}  // namespace vkm::test
