/*
 * Checks how single answers of the logger become numbers: channel count and type, stored count,
 * interval and battery. A test sets the answer in the simulator, sends the query over the
 * fixture's link and compares the result. The tests with case tables start one logger and change
 * it with Configure between queries, while the link stays open. QueryChannels reports through
 * LoggerStatus; the other queries return a value, with a flag that tells a whole answer from a
 * missing one, and IntervalAnswer also writes the status.
 */
#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "link/LoggerIntervals.h"
#include "link/StatusQueries.h"
#include "support/ReceivedBytes.h"

namespace vkm::test {
namespace {

class StatusQueriesTest : public LinkFixture {};

// The high half of the byte gives the type, 4 for type 1 and 6 for type 2, and the low half is the
// channel count less one: 0x41 is type 1 with 1 + 1 = 2 channels, 0x6F is type 2 with 16.
TEST_F(StatusQueriesTest, ChannelAnswerSetsCountAndType) {
    const struct {
        std::uint8_t answer;
        int channels;
        int type;
    } cases[] = {
        {0x41, 2, 1}, {0x40, 1, 1}, {0x4F, 16, 1}, {0x60, 1, 2}, {0x6F, 16, 2},
        {0x50, 0, 7}, {0x70, 0, 7}, {0x3F, 0, 7},  // invalid: type stays as it was (7)
    };
    StartLogger();
    for (const auto& c : cases) {
        logger->Configure([&](sim::LoggerConfig& config) { config.channelAnswer = c.answer; });
        // The log of received bytes runs on from case to case; without clearing it the check for a
        // single '@' would fail from the second case on.
        logger->ClearLogs();
        LoggerStatus status;
        // Starting values that no valid answer in the table gives: an invalid answer must set the
        // count to 0 but leave the type at 7.
        status.LoggerType = 7;
        status.ChannelCount = 5;
        QueryChannels(link, status);
        EXPECT_EQ(status.ChannelCount, c.channels) << std::hex << int(c.answer);
        EXPECT_EQ(status.LoggerType, c.type) << std::hex << int(c.answer);
        EXPECT_EQ(ReceivedOnceThere(*logger, 1), sim::Bytes{'@'});
    }
}

// Halving drops the remainder: 0x0201 is 513 and gives 256. 0xFFFF must come out as 65535, not as
// a negative number, and an unknown marker such as 'X' leaves the count as it is.
TEST_F(StatusQueriesTest, StoredCountHalvedOnlyForMarkerH) {
    const struct {
        std::uint8_t marker;
        std::uint16_t count;
        int expected;
    } cases[] = {
        {'I', 0x0010, 16},    {'H', 0x0010, 8},   {'H', 0x0003, 1},
        {'I', 0xFFFF, 65535}, {'H', 0x0201, 256}, {'X', 0x0010, 16},
    };
    StartLogger();
    for (const auto& c : cases) {
        logger->Configure([&](sim::LoggerConfig& config) {
            config.countMarker = c.marker;
            config.countOverride = c.count;
        });
        EXPECT_EQ(StoredCountAnswer(link).value, c.expected) << c.marker << " " << c.count;
    }
}

TEST_F(StatusQueriesTest, StoredCountWithoutItsThirdByteIsZero) {
    sim::LoggerConfig config;
    config.countOverride = 0x0010;
    // The marker and the low count byte 0x10 still arrive. That half must not pass for a count of
    // 16.
    config.faults.cutAnswersAfter = 2;
    StartLogger(config);
    const StatusAnswer<int> count = StoredCountAnswer(link);
    EXPECT_EQ(count.value, 0);
    EXPECT_FALSE(count.whole);
}

// A code outside the table leaves the interval unknown (0), never an hour; only a missing
// answer is not whole.
TEST_F(StatusQueriesTest, IntervalCodesGiveSecondsAndUnknownCodesNone) {
    const struct {
        std::uint8_t code;
        int seconds;
    } cases[] = {
        {0xB0, 10},  {0xB1, 30},   {0xB2, 60},   {0xB3, 120}, {0xB4, 300},
        {0xB5, 600}, {0xB6, 1800}, {0xB7, 3600}, {0xB8, 0},   {0x00, 0},
    };
    StartLogger();
    for (const auto& c : cases) {
        logger->Configure([&](sim::LoggerConfig& config) { config.intervalCode = c.code; });
        LoggerStatus status;
        // A known interval from before, so that the unknown codes prove that the old value is
        // overwritten with 0 and not kept.
        status.IntervalSeconds = 600;
        const StatusAnswer<int> interval = IntervalAnswer(link, status);
        EXPECT_EQ(interval.value, c.seconds) << int(c.code);
        // Even code 0x00 is whole: a zero byte that arrived is an answer, unlike the silence
        // tested below.
        EXPECT_TRUE(interval.whole) << int(c.code);
        EXPECT_EQ(status.IntervalSeconds, c.seconds) << int(c.code);
    }
    logger->Configure([](sim::LoggerConfig& config) { config.faults.silent = true; });
    LoggerStatus status;
    const StatusAnswer<int> missing = IntervalAnswer(link, status);
    EXPECT_EQ(missing.value, 0);
    EXPECT_FALSE(missing.whole);
}

// 3600 seconds stay in minutes, "60 min". A length outside the table, such as 900, gives an empty
// text and is not converted.
TEST(LoggerIntervals, TextOfEveryKnownLengthAndNoneOfOthers) {
    const std::pair<int, const char*> cases[] = {
        {10, "10 sec"},  {30, "30 sec"},   {60, "1 min"},    {120, "2 min"}, {300, "5 min"},
        {600, "10 min"}, {1800, "30 min"}, {3600, "60 min"}, {0, ""},        {900, ""},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(IntervalText(seconds), QString::fromLatin1(text)) << seconds;
}

// The low byte comes first and the upper four bits of the high byte are dropped: 0xFF, 0xFF gives
// 0x0FFF = 4095, and 0x00, 0xF0 gives 0. The answer is a bare count; the factor 0.00289 turns it
// into volts.
TEST_F(StatusQueriesTest, BatteryIgnoresUpperBitsOfHighByte) {
    const struct {
        std::uint8_t low, high;
        double volts;
    } cases[] = {
        {0xFF, 0xFF, 4095 * 0.00289},
        {0x00, 0xF0, 0.0},
        {0xE7, 0x04, 1255 * 0.00289},
    };
    StartLogger();
    for (const auto& c : cases) {
        logger->Configure([&](sim::LoggerConfig& config) { config.battery = {c.low, c.high}; });
        EXPECT_DOUBLE_EQ(BatteryCountAnswer(link).value * 0.00289, c.volts);
    }
}

TEST_F(StatusQueriesTest, SilentLoggerGivesNoConnection) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    StartLogger(config);
    LoggerStatus status;
    QueryChannels(link, status);
    // A count of 0 is the sign of no connection; valid answers give at least 1.
    EXPECT_EQ(status.ChannelCount, 0);
    EXPECT_EQ(status.LoggerType, 0);
}

// The three bytes come one at a time, the first after 120 ms and the others 20 ms apart, and must
// fit into waits that the fixture has halved. The bytes 0x01 and 0x23 differ, so a swapped order
// would show as 0x2301.
TEST_F(StatusQueriesTest, LateAndPiecewiseAnswersStillReadWhole) {
    sim::LoggerConfig config;
    config.countOverride = 0x0123;
    config.faults.firstByteDelay = std::chrono::milliseconds(120);
    config.faults.chunkSize = 1;
    config.faults.chunkGap = std::chrono::milliseconds(20);
    StartLogger(config);
    EXPECT_EQ(StoredCountAnswer(link).value, 0x0123);
}

}  // namespace
}  // namespace vkm::test
