// The simulated logger over a real pseudo-terminal, seen from a plain serial client.
#include <gtest/gtest.h>

#include <thread>

#include "PortClient.h"
#include "sim/SimulatedLogger.h"

namespace vkm::sim {
namespace {

using std::chrono::milliseconds;
using test::PortClient;

// How long a client listens for a byte that should not come. A byte that should come is
// waited for far longer (PortClient::Read).
constexpr milliseconds kQuiet(300);
// How long a test waits for the logger to hear a byte, on a busy machine.
constexpr milliseconds kHearingLimit(10000);

TEST(SimulatedLogger, AnswersOnItsPortAndLogsBothDirections) {
    LoggerConfig config;
    config.readings = {0x321, 0x0AB};
    SimulatedLogger logger(config);
    EXPECT_EQ(logger.PortPath().rfind("/dev/", 0), 0u) << logger.PortPath();
    PortClient client(logger.PortPath());

    client.Send({'@', 'H', 0x96, 'I', 'F'});
    const Bytes expected{0x61, 'I', 2, 0, 0xB5, 0xDE, 0x04, 'F', 0x21, 0x03, 0xAB, 0x00};
    EXPECT_EQ(client.Read(expected.size()), expected);
    EXPECT_EQ(logger.Received(), (Bytes{'@', 'H', 0x96, 'I', 'F'}));
    EXPECT_EQ(logger.Sent(), expected);

    logger.ClearLogs();
    EXPECT_TRUE(logger.Received().empty());
    EXPECT_TRUE(logger.Sent().empty());
}

TEST(SimulatedLogger, PortIsRawForAClientThatSetsNothing) {
    // Bytes a cooked terminal would echo, translate or swallow: CR, LF, XON, XOFF, ^C, ^D.
    LoggerConfig config;
    config.channelAnswer = 0x0D;
    config.battery = {0x11, 0x13};
    config.readings = {0x0A03, 0x0D04};
    SimulatedLogger logger(config);
    PortClient client(logger.PortPath());

    client.Send({'@', 'I', 'F', 0x0D, 0x0A, 0x03});
    EXPECT_EQ(client.Read(8), (Bytes{0x0D, 0x11, 0x13, 'F', 0x03, 0x0A, 0x04, 0x0D}));
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
    ASSERT_TRUE(logger.WaitForReceived(6, kHearingLimit));
    EXPECT_EQ(logger.Received(), (Bytes{'@', 'I', 'F', 0x0D, 0x0A, 0x03}));
}

TEST(SimulatedLogger, ClientsMayCloseAndReopenThePort) {
    SimulatedLogger logger;
    for (int round = 0; round < 3; ++round) {
        {
            PortClient client(logger.PortPath());
            client.Send({'@'});
            EXPECT_EQ(client.Read(1), (Bytes{0x61})) << "round " << round;
        }
        // Give a hang-up, were there one, time to reach the logger before the next client.
        std::this_thread::sleep_for(milliseconds(20));
    }
}

TEST(SimulatedLogger, ConfigureChangesTheNextAnswerAndSnapshotShowsCommands) {
    SimulatedLogger logger;
    PortClient client(logger.PortPath());
    logger.Configure([](LoggerConfig& c) { c.channels = 4; });
    client.Send({'@', 'X', '@'});
    EXPECT_EQ(client.Read(2), (Bytes{0x63, 0x60}));
    EXPECT_EQ(logger.Snapshot().channels, 1);
}

TEST(SimulatedLogger, BigAnswerOutlastsTheTerminalBuffer) {
    LoggerConfig config;
    config.fullMemoryReadings = 40000;
    SimulatedLogger logger(config);
    PortClient client(logger.PortPath());
    client.Send({'E'});
    // Building so long an answer takes a while on a busy machine: wait for all of it.
    const Bytes got = client.Read(1 + 2 * 40000u, std::chrono::seconds(30));
    ASSERT_EQ(got.size(), 1 + 2 * 40000u);
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
    EXPECT_EQ(got[0], 'E');
    EXPECT_EQ(got[1 + 2 * 39999] | (got[2 + 2 * 39999] << 8), PatternReading(39999, 2));
    EXPECT_EQ(logger.Sent(), got);
}

// Faults that shape the timing still deliver every byte, in order.
struct TimingCase {
    const char* name;
    std::function<void(LoggerConfig&)> setup;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class TimingFaults : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingFaults, DeliverTheWholeAnswerInOrder) {
    LoggerConfig config;
    config.readings = PatternReadings(10, 2);
    GetParam().setup(config);
    SimulatedLogger logger(config);
    PortClient client(logger.PortPath());

    client.Send({'H', 'F', '@'});
    Bytes expected{'I', 20, 0, 'F'};
    for (std::uint16_t r : config.readings) {
        expected.push_back(static_cast<std::uint8_t>(r & 0xFF));
        expected.push_back(static_cast<std::uint8_t>(r >> 8));
    }
    expected.push_back(0x61);
    EXPECT_EQ(client.Read(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sim, TimingFaults,
    ::testing::Values(
        TimingCase{"Fast", [](LoggerConfig&) {}},
        TimingCase{"Paced", [](LoggerConfig& c) { c.paced = true; }},
        TimingCase{"InPieces",
                   [](LoggerConfig& c) {
                       c.faults.chunkSize = 3;
                       c.faults.chunkGap = milliseconds(20);
                   }},
        TimingCase{"Late", [](LoggerConfig& c) { c.faults.firstByteDelay = milliseconds(50); }}),
    [](const auto& instance) { return instance.param.name; });

TEST(SimulatedLogger, FallsSilentAfterNBytes) {
    LoggerConfig config;
    config.readings = {1, 2, 3};
    config.faults.silentAfterBytes = 4;  // '@' answer, then 'F' and one byte of a reading
    SimulatedLogger logger(config);
    PortClient client(logger.PortPath());
    client.Send({'@', 'F'});
    EXPECT_EQ(client.Read(4), (Bytes{0x61, 'F', 1, 0}));
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
    client.Send({'@'});
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
    ASSERT_TRUE(logger.WaitForReceived(3, kHearingLimit));
    EXPECT_EQ(logger.Sent().size(), 4u);

    logger.ClearLogs();  // counts afresh
    client.Send({'@'});
    EXPECT_EQ(client.Read(1), (Bytes{0x61}));
}

TEST(SimulatedLogger, ReportsTenSendsSeven) {
    LoggerConfig config;
    config.channels = 1;
    config.readings = PatternReadings(10, 1);
    config.faults.sendOnlyReadings = 7;
    SimulatedLogger logger(config);
    PortClient client(logger.PortPath());
    client.Send({'H'});
    EXPECT_EQ(client.Read(3), (Bytes{'I', 10, 0}));
    client.Send({'F'});
    EXPECT_EQ(client.Read(1 + 2 * 7).size(), 1 + 2 * 7u);
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
}

TEST(SimulatedLogger, SilentLoggerStillRecordsWhatItHears) {
    LoggerConfig config;
    config.faults.silent = true;
    SimulatedLogger logger(config);
    PortClient client(logger.PortPath());
    client.Send({'@'});
    ASSERT_TRUE(logger.WaitForReceived(1, kHearingLimit));
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
    EXPECT_FALSE(logger.WaitForSent(1, milliseconds(10)));
}

TEST(SimulatedLogger, StopEndsServing) {
    SimulatedLogger logger;
    PortClient client(logger.PortPath());
    logger.Stop();
    client.Send({'@'});
    EXPECT_TRUE(client.StaysQuietFor(kQuiet));
    EXPECT_TRUE(logger.Received().empty());
}

}  // namespace
}  // namespace vkm::sim
