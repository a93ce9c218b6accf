// The link test against a simulated logger: which answers pass, and the bytes it sends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "LinkFixture.h"
#include "link/TestLink.h"

namespace vkm::test {
namespace {

using Change = std::function<void(sim::LoggerConfig&)>;

class TestLinkTest : public LinkFixture {
  protected:
    bool RunWith(const Change& change) {
        sim::LoggerConfig config;
        change(config);
        StartLogger(config);
        return TestLink(link);
    }
};

TEST_F(TestLinkTest, PassesOnlyOnFullAnswersOfAWorkingLogger) {
    const sim::Bytes typeOne{'@', 'H', 'B'};
    const sim::Bytes typeTwo{'@', 'P', 'H', 'B'};
    const struct {
        const char* what;
        Change change;
        bool passes;
        sim::Bytes sent;
    } cases[] = {
        {"type 1, 2 channels", [](auto& c) { c.type = 1; }, true, typeOne},
        {"type 2, 2 channels", [](auto& c) { c.type = 2; }, true, typeTwo},
        {"type 1, 9 channels",
         [](auto& c) {
             c.type = 1;
             c.channels = 9;
         },
         true, typeOne},
        {"type 2, 1 channel",
         [](auto& c) {
             c.type = 2;
             c.channels = 1;
         },
         true, typeTwo},
        {"marker 'H'", [](auto& c) { c.countMarker = 'H'; }, true, typeTwo},
        {"at the line's speed", [](auto& c) { c.paced = true; }, true, typeTwo},
        {"in late single bytes",
         [](auto& c) {
             c.faults.chunkSize = 1;
             c.faults.chunkGap = std::chrono::milliseconds(10);
             c.faults.firstByteDelay = std::chrono::milliseconds(60);
         },
         true, typeTwo},
        {"type 2, short 'P' answer", [](auto& c) { c.parameterBlock = sim::Bytes(11, 0x55); }, true,
         typeTwo},
        {"type 2, no 'P' answer", [](auto& c) { c.parameterBlock.clear(); }, true, typeTwo},
        {"'@' 0x4A (11 channels)", [](auto& c) { c.channelAnswer = 0x4A; }, false, {'@'}},
        {"'@' 0x49 (10 channels)", [](auto& c) { c.channelAnswer = 0x49; }, false, {'@'}},
        {"'@' 0x69 (10 channels)", [](auto& c) { c.channelAnswer = 0x69; }, false, {'@'}},
        {"'@' 0x3F", [](auto& c) { c.channelAnswer = 0x3F; }, false, {'@'}},
        {"marker 'X'",
         [](auto& c) {
             c.type = 1;
             c.countMarker = 'X';
         },
         false,
         {'@', 'H'}},
        {"'H' answer of 2 bytes",
         [](auto& c) {
             c.type = 1;
             c.faults.cutAnswersAfter = 2;
         },
         false,
         {'@', 'H'}},
        {"'B' answer short of a byte",
         [](auto& c) {
             c.type = 1;
             c.faults.cutAnswersAfter = 4;
         },
         false, typeOne},
        {"'B' not echoed: a surplus 'H' answer after 'P'",
         [](auto& c) {
             c.parameterBlock.insert(c.parameterBlock.end(), {'I', 0x10, 0x00});
         },
         false, typeTwo},
        {"silent", [](auto& c) { c.faults.silent = true; }, false, {'@'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunWith(c.change), c.passes) << c.what;
        // A test that reads a surplus answer ends before the simulator has read its last byte.
        logger->WaitForReceived(c.sent.size(), std::chrono::milliseconds(10'000));
        EXPECT_EQ(logger->Received(), c.sent) << c.what;
    }
}

// A silent port is given the full 1.5 s for the first answer, and nothing more is sent.
TEST_F(TestLinkTest, SilentPortFailsAfterTheFirstWait) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunWith([](auto& c) { c.faults.silent = true; }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500) * kFastTimeScale);
    EXPECT_EQ(logger->Received(), sim::Bytes{'@'});
}

// Only the first command purges. Stale bytes before '@' are dropped; a surplus 'P'
// answer that looks like 'H' and 'B' answers is taken for them, so the logger's own
// answers are read as the rest of a two-channel 'B' answer.
TEST_F(TestLinkTest, OnlyTheFirstCommandPurges) {
    sim::LoggerConfig config;
    config.type = 2;
    config.channels = 1;
    config.channelAnswer = 0x61;  // two channels: 'B' is answered with too few bytes
    config.countMarker = 'X';     // a purge before 'H' would fail on it
    config.parameterBlock.insert(config.parameterBlock.end(), {'H', 0, 0, 'B', 0, 0});
    StartLogger(config);
    link.PutByte('I');
    ASSERT_TRUE(logger->WaitForSent(2, std::chrono::milliseconds(2000)));
    // Sent is not yet received: the terminal hands bytes on a little later, and a purge
    // must find them there, not see them arrive after it.
    ASSERT_TRUE(link.AwaitInput(10'000));
    EXPECT_TRUE(TestLink(link));
    logger->WaitForReceived(5, std::chrono::milliseconds(10'000));
    EXPECT_EQ(logger->Received(), (sim::Bytes{'I', '@', 'P', 'H', 'B'}));
}

}  // namespace
}  // namespace vkm::test
