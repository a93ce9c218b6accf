#pragma once
// A SerialLink opened on a simulated logger over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "link/SerialLink.h"
#include "sim/SimulatedLogger.h"

namespace vkm::test {

// Time-outs shrink tenfold: a missing byte costs 200 ms instead of 2 s.
inline constexpr double kFastTimeScale = 0.1;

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
