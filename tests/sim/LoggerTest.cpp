// The logger's answers and state changes, without any transport.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/Logger.h"

namespace vkm::sim {
namespace {

// A row works in three steps: setup edits a default LoggerConfig, a fresh Logger is built from it,
// and the input goes in byte by byte. The answers are joined before they are compared, so a row
// checks their order but not which byte drew which answer.
struct Case {
    std::string name;
    std::function<void(LoggerConfig&)> setup;
    Bytes input;     // bytes the logger receives, in order
    Bytes expected;  // everything it answers, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A byte without an answer adds nothing to the result. The logger comes by reference and keeps its
// state, so successive calls on one logger continue the same session.
Bytes Feed(Logger& logger, const Bytes& input) {
    Bytes out;
    for (std::uint8_t byte : input) {
        const Bytes answer = logger.Respond(byte);
        out.insert(out.end(), answer.begin(), answer.end());
    }
    return out;
}

class LoggerAnswers : public ::testing::TestWithParam<Case> {};

TEST_P(LoggerAnswers, AnswerAsALoggerWould) {
    LoggerConfig config;
    GetParam().setup(config);
    Logger logger(config);
    EXPECT_EQ(Feed(logger, GetParam().input), GetParam().expected);
}

const auto kNoSetup = [](LoggerConfig&) {};

// The '@' rows show the channel answer as a base plus the channels less one: type 2 counts from
// 0x60, so 2 channels give 0x61 and 16 give 0x6F, while type 1 with 2 channels gives 0x41.
INSTANTIATE_TEST_SUITE_P(
    Commands, LoggerAnswers,
    ::testing::Values(
        Case{"ChannelsType2", kNoSetup, {'@'}, {0x61}},
        Case{"ChannelsType1", [](auto& c) { c.type = 1; }, {'@'}, {0x41}},
        Case{"SixteenChannelsType2", [](auto& c) { c.channels = 16; }, {'@'}, {0x6F}},
        Case{"ChannelAnswerOverridden", [](auto& c) { c.channelAnswer = 0x50; }, {'@'}, {0x50}},
        Case{"CountWithMarkerI", [](auto& c) { c.readings.assign(16, 0); }, {'H'}, {'I', 0x10, 0x00}},
        Case{"CountWithMarkerHIsDoubled",
             [](auto& c) {
                 // With marker 'H' the count is sent doubled: 8 readings go out as 16, low byte
                 // first.
                 c.readings.assign(8, 0);
                 c.countMarker = 'H';
             },
             {'H'},
             {'H', 0x10, 0x00}},
        Case{"CountBeyond16BitsIsCapped",
             [](auto& c) {
                 // 40000 doubled is 80000, more than 16 bits hold. The answer must stop at 0xFFFF;
                 // wrapping round would give 14464, a believable but wrong count.
                 c.readings.assign(40000, 0);
                 c.countMarker = 'H';
             },
             {'H'},
             {'H', 0xFF, 0xFF}},
        Case{"CountOverridden",
             [](auto& c) {
                 // An overridden count goes out as it is, not doubled even with marker 'H': 0x0103
                 // is sent as 0x03, 0x01.
                 c.countMarker = 'H';
                 c.countOverride = 0x0103;
             },
             {'H'},
             {'H', 0x03, 0x01}},
        Case{"Interval", kNoSetup, {0x96}, {0xB5}},
        Case{"InvalidInterval", [](auto& c) { c.intervalCode = 0xB8; }, {0x96}, {0xB8}},
        Case{"Battery", kNoSetup, {'I'}, {0xDE, 0x04}},
        Case{"BatteryRawBytes", [](auto& c) { c.battery = {0x00, 0xF0}; }, {'I'}, {0x00, 0xF0}},
        Case{"DownloadOldestFirstLowByteFirst",
             [](auto& c) { c.readings = {0x321, 0xF321, 0x000, 0xFFF}; },
             {'F'},
             {'F', 0x21, 0x03, 0x21, 0xF3, 0x00, 0x00, 0xFF, 0x0F}},
        Case{"DownloadSendsOnlyK",
             [](auto& c) {
                 // The fault shortens the download alone: 'H' still reports 4 readings while 'F'
                 // delivers 2.
                 c.readings = {1, 2, 3, 4};
                 c.faults.sendOnlyReadings = 2;
             },
             {'H', 'F'},
             {'I', 4, 0, 'F', 1, 0, 2, 0}},
        Case{"DownloadOfEmptyMemory", kNoSetup, {'F'}, {'F'}},
        Case{"FullMemoryGoesOnIntoThePattern",
             [](auto& c) {
                 // One reading is stored but 'E' sends two. The pattern goes on at index 1, after
                 // the stored reading, and does not start again at 0.
                 c.channels = 1;
                 c.readings = {0x123};
                 c.fullMemoryReadings = 2;
             },
             {'E'},
             {'E', 0x23, 0x01, static_cast<std::uint8_t>(PatternReading(1, 1) & 0xFF),
              static_cast<std::uint8_t>(PatternReading(1, 1) >> 8)}},
        Case{"MeasurementEchoThenChannels",
             [](auto& c) { c.liveReadings = {0x234, 0x1FFF}; },
             {'B'},
             {'B', 0x34, 0x02, 0xFF, 0x1F}},
        Case{"ParameterBlockOfType2", [](auto& c) { c.parameterBlock = {1, 2, 3}; }, {'P'}, {1, 2, 3}},
        Case{"Type1IgnoresTheType2Commands", [](auto& c) { c.type = 1; },
             {'P', 'Q', 0xB1, 0xC1, 0xD1, 0x70}, {}},
        Case{"SettingsAreNotAnswered", kNoSetup, {'X', 'Y', 'h', 'o', 0xAC}, {}},
        Case{"UnknownBytesAreIgnored", kNoSetup, {0x00, 0x0D, 0xFF, 'A'}, {}},
        Case{"ParameterBytesAndCalibrationAreEchoed", kNoSetup, {0xBF, 0xCF, 0xDF, 0x70},
             {0xBF, 0xCF, 0xDF, 0x70}},
        Case{"CalibrationTable",
             [](auto& c) {
                 // The table holds eight ranges and then eight offsets, 16 bits each, low byte
                 // first. So ranges[7] fills bytes 14 and 15, and offsets[0] starts at byte 16.
                 c.ranges[0] = 0x0FFF;
                 c.ranges[7] = 0xFFFF;
                 c.offsets[0] = 12;
             },
             {'Q'},
             {0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,
              12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{"Silent", [](auto& c) { c.faults.silent = true; }, {'@', 'H', 'I'}, {}},
        Case{"JunkBeforeEveryAnswerOnly",
             [](auto& c) { c.faults.junkBefore = {0xEE, 0x00}; },
             {'@', 'X', 0x96},
             {0xEE, 0x00, 0x61, 0xEE, 0x00, 0xB5}},
        Case{"AnswersCutShort",
             [](auto& c) {
                 // The cut applies to each answer by itself: the three-byte count loses its last
                 // byte, and the one-byte channel answer after it still comes whole.
                 c.readings.assign(5, 0);
                 c.faults.cutAnswersAfter = 2;
             },
             {'H', '@'},
             {'I', 5, 0x61}}),
    [](const auto& instance) { return instance.param.name; });

// Commands that change the logger, read back through its answers and its state.
TEST(LoggerState, EraseEmptiesTheMemory) {
    LoggerConfig config;
    config.readings = {1, 2, 3};
    // Set so that the erase has an override to beat: the count must read 0 afterwards, not 7.
    config.countOverride = 7;
    Logger logger(config);
    EXPECT_EQ(Feed(logger, {command::kErase, 'H', 'F'}), (Bytes{'I', 0, 0, 'F'}));
    EXPECT_TRUE(logger.Config().readings.empty());
}

TEST(LoggerState, ChannelCommandsChangeTheChannelAnswer) {
    Logger logger;
    EXPECT_EQ(Feed(logger, {'X', '@', 'Y', '@'}), (Bytes{0x60, 0x61}));
}

TEST(LoggerState, Type2IntervalTakesThePendingPhase) {
    Logger logger;
    // Phase 296 (0x128), then "10 min".
    EXPECT_EQ(Feed(logger, {0xB8, 0xC2, 0xD1}), (Bytes{0xB8, 0xC2, 0xD1}));
    // Each parameter byte brings four bits in its low nibble, lowest first: 8 + 2 * 16 + 1 * 256 =
    // 296.
    EXPECT_EQ(logger.PendingParameter(), 296);
    // The 'm' itself gets no answer; 0xB5 is the reply to 0x96. Storing the interval also moves
    // the pending value into the phase and clears it.
    EXPECT_EQ(Feed(logger, {'m', 0x96}), (Bytes{0xB5}));
    EXPECT_EQ(logger.Config().intervalPhase, 296);
    EXPECT_EQ(logger.PendingParameter(), 0);
}

TEST(LoggerState, Type1IntervalNeedsNoPhase) {
    LoggerConfig config;
    config.type = 1;
    Logger logger(config);
    EXPECT_EQ(Feed(logger, {'h', 0x96, 'o', 0x96}), (Bytes{0xB0, 0xB7}));
}

// The three parameter bytes must come before the byte that stores them, since that byte chooses
// only the target: 0x70 and 0x71 the first two ranges, 0x7F the last offset.
TEST(LoggerState, CalibrationStoresThePendingValue) {
    Logger logger;
    Feed(logger, {0xBF, 0xCF, 0xDF, 0x70});  // range of channel 1: 4095
    Feed(logger, {0xB8, 0xC8, 0xD3, 0x7F});  // offset of channel 8: 904
    // Zero is stored like other values; a nibble left over from 904 would show up in ranges[1].
    Feed(logger, {0xB0, 0xC0, 0xD0, 0x71});  // range of channel 2: 0
    EXPECT_EQ(logger.Config().ranges[0], 4095);
    EXPECT_EQ(logger.Config().offsets[7], 904);
    EXPECT_EQ(logger.Config().ranges[1], 0);
    const Bytes table = Feed(logger, {'Q'});
    ASSERT_EQ(table.size(), 32u);
    EXPECT_EQ(table[0], 0xFF);
    EXPECT_EQ(table[1], 0x0F);
    // The last offset sits at 16 + 2 * 7 = 30, and 904 is 0x388, hence 0x88 and then 0x03.
    EXPECT_EQ(table[30], 0x88);
    EXPECT_EQ(table[31], 0x03);
}

TEST(LoggerState, NoisyHighNibblesKeepTheReading) {
    LoggerConfig config;
    config.readings = PatternReadings(50, 2);
    config.faults.noisyHighNibbles = true;
    Logger logger(config);
    const Bytes answer = Feed(logger, {'F'});
    // One echo byte and two bytes per reading. The assertion ends the test here on a short answer,
    // before the loop indexes past its end.
    ASSERT_EQ(answer.size(), 1 + 2 * config.readings.size());
    for (std::size_t k = 0; k < config.readings.size(); ++k) {
        const std::uint8_t low = answer[1 + 2 * k];
        const std::uint8_t high = answer[2 + 2 * k];
        EXPECT_NE(high & 0xF0, 0) << "reading " << k;
        // Readings have 12 bits, so the noise in the upper half of the high byte can be masked
        // away without loss.
        EXPECT_EQ((high & 0x0F) * 256 + low, config.readings[k]) << "reading " << k;
    }
}

TEST(LoggerState, MeasurementsMoveOnWithThePattern) {
    Logger logger;
    const Bytes first = Feed(logger, {'B'});
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[1] | (first[2] << 8), PatternReading(0, 2));
    EXPECT_EQ(first[3] | (first[4] << 8), PatternReading(1, 2));
    // The two calls may run in either order, which does not matter to a comparison for inequality.
    EXPECT_NE(Feed(logger, {'B'}), Feed(logger, {'B'}));
}

TEST(DemoLogger, HoldsDaysOfPlausibleReadings) {
    const LoggerConfig demo = DemoLogger();
    EXPECT_EQ(demo.type, 2);
    EXPECT_EQ(demo.channels, 2);
    EXPECT_EQ(demo.intervalCode, 0xB5);
    EXPECT_EQ(demo.readings.size(), 1200u);
    EXPECT_TRUE(demo.paced);
    for (std::uint16_t reading : demo.readings) EXPECT_LE(reading, 4095);
    // Channels alternate in memory, so neighbouring readings belong to different channels.
    EXPECT_NE(demo.readings[0], demo.readings[1]) << "two different quantities";
    // An even index is the first channel again, here 72 rounds later, so like is compared with
    // like.
    EXPECT_NE(demo.readings[0], demo.readings[2 * 72]) << "the level moves";
}

}  // namespace
}  // namespace vkm::sim
