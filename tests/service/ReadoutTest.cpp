/*
 * Calls the readout's start and single ticks directly on a simulated logger, with texts kept in
 * memory where the window has its table. StartReadout is judged by the headers, the cleared cells
 * and the channel count it leaves behind. ReadoutTick is called by hand without a timer, so its
 * returned interval, the bytes it sends and the shifting of the rows can be compared tick by tick.
 * Faults are changed between ticks through Configure, on a logger that keeps running.
 */
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/Readout.h"

namespace vkm::test {
namespace {

class ReadoutTest : public ServiceFixture {
  protected:
    // The texts of rows 1-8 of a column, oldest first.
    QStringList Readings(int column) const { return grid.cells[column].mid(1); }

    // Row 0 holds the headers and rows 1 to 8 the readings, so the newest reading stands in row 8.
    MemoryGrid grid{readout::kColumns, readout::kRows};
};

TEST_F(ReadoutTest, StartWritesAHeaderPerChannel) {
    const struct {
        int channels;
        QStringList headers;
    } cases[] = {
        {1, {"K-1", "", "", "", "", "", "", ""}},
        {3, {"K-1", "K-2", "K-3", "", "", "", "", ""}},
        {12, {"K-1", "K-2", "K-3", "K-4", "K-5", "K-6", "K-7", "K-8"}},
    };
    for (const auto& c : cases) {
        sim::LoggerConfig config;
        config.channels = c.channels;
        StartLogger(config);
        grid.SetCell(7, 0, QStringLiteral("K-8"));  // from an earlier readout
        grid.SetCell(0, 8, QStringLiteral("123"));
        ASSERT_TRUE(StartReadout(program->logger, grid));
        QStringList headers;
        for (int column = 0; column < readout::kColumns; ++column) headers << grid.Cell(column, 0);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(grid.Cell(0, 8), QString());
        // Twelve channels fill only eight headers, but the stored count stays 12 and is not cut to
        // the number of columns.
        EXPECT_EQ(program->status.ChannelCount, c.channels);
    }
}

TEST_F(ReadoutTest, StartWithoutLoggerOnlySaysSo) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    StartLogger(config, kFastTimeScale);
    grid.SetCell(0, 8, QStringLiteral("123"));
    EXPECT_FALSE(StartReadout(program->logger, grid));
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Není spojení s VKM")});
    // A failed start leaves the count at 0 and the earlier reading in the grid, so nothing may be
    // cleared before the logger has answered.
    EXPECT_EQ(program->status.ChannelCount, 0);
    EXPECT_EQ(grid.Cell(0, 8), QStringLiteral("123"));
}

TEST_F(ReadoutTest, TickPutsEachChannelsReadingLast) {
    sim::LoggerConfig config;
    config.liveReadings = {0x234, 0x1FFF};  // 0x1F: only the low four bits of the high byte count
    StartLogger(config);
    EXPECT_EQ(ReadoutTick(program->link, 2, grid), readout::kTickMs);
    // 0x234 is 2 * 256 + 3 * 16 + 4 = 564; 0x1FFF without its top four bits is 0xFFF = 4095.
    EXPECT_EQ(grid.Cell(0, 8), QStringLiteral("564"));
    EXPECT_EQ(grid.Cell(1, 8), QStringLiteral("4095"));
    EXPECT_EQ(grid.Cell(2, 8), QString());
    EXPECT_EQ(logger->Received(), sim::Bytes{'B'});
}

TEST_F(ReadoutTest, NineTicksScrollTheFirstReadingOut) {
    sim::LoggerConfig config;
    config.channels = 2;
    StartLogger(config);
    for (int tick = 0; tick < 9; ++tick) ReadoutTick(program->link, 2, grid);
    for (int channel = 0; channel < 2; ++channel) {
        QStringList expected;
        // Eight rows hold ticks 1 to 8, tick 0 having scrolled out. Readings alternate between the
        // two channels, so tick 1 of the first channel is number 2 and tick 8 of the second is
        // number 17.
        for (std::size_t tick = 1; tick < 9; ++tick) {
            expected << QString::number(sim::PatternReading(2 * tick + std::size_t(channel), 2));
        }
        EXPECT_EQ(Readings(channel), expected) << "channel " << channel + 1;
    }
}

TEST_F(ReadoutTest, MissingByteMarksTheWholeTick) {
    sim::LoggerConfig config;
    config.liveReadings = {100, 200};
    StartLogger(config, kFastTimeScale);
    ReadoutTick(program->link, 2, grid);
    // Echo, channel 1, then channel 2's low byte only.
    logger->Configure([](sim::LoggerConfig& c) { c.faults.cutAnswersAfter = 4; });
    EXPECT_EQ(ReadoutTick(program->link, 2, grid), readout::kTickAfterFailureMs);
    // Channel 1's value arrived whole, yet it is marked too: a tick counts for all channels or for
    // none.
    EXPECT_EQ(Readings(0), (QStringList{"", "", "", "", "", "", "100", "====="}));
    EXPECT_EQ(Readings(1), (QStringList{"", "", "", "", "", "", "200", "====="}));

    logger->Configure([](sim::LoggerConfig& c) { c.faults.cutAnswersAfter.reset(); });
    EXPECT_EQ(ReadoutTick(program->link, 2, grid), readout::kTickMs);
    // The mark scrolls up like a reading once the logger answers again.
    EXPECT_EQ(Readings(0), (QStringList{"", "", "", "", "", "100", "=====", "100"}));
}

TEST_F(ReadoutTest, NoEchoLeavesTheColumnsWhereTheyAre) {
    sim::LoggerConfig config;
    config.liveReadings = {100, 200};
    StartLogger(config, kFastTimeScale);
    ReadoutTick(program->link, 2, grid);
    logger->Configure([](sim::LoggerConfig& c) { c.faults.silent = true; });
    EXPECT_EQ(ReadoutTick(program->link, 2, grid), readout::kTickAfterFailureMs);
    // Without an echo the rows do not shift, so the mark overwrites the 100 in row 8; after a cut
    // answer the 100 moves up to row 7 instead.
    EXPECT_EQ(Readings(0), (QStringList{"", "", "", "", "", "", "", "====="}));
    EXPECT_EQ(Readings(1), (QStringList{"", "", "", "", "", "", "", "====="}));
}

TEST_F(ReadoutTest, EveryChannelIsReadEvenWithoutAColumn) {
    sim::LoggerConfig config;
    config.channels = 10;
    config.liveReadings = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    StartLogger(config, kFastTimeScale);
    EXPECT_EQ(ReadoutTick(program->link, 10, grid), readout::kTickMs);
    QStringList newest;
    for (int column = 0; column < readout::kColumns; ++column) newest << grid.Cell(column, 8);
    EXPECT_EQ(newest, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // All 21 answer bytes were taken: none is left for the next exchange.
    EXPECT_FALSE(program->link.AwaitInput(0));
}

}  // namespace
}  // namespace vkm::test
