/*
 * Checks how the calibration table's texts become numbers and how the whole table travels to and
 * from the simulated logger. CellNumber parses a cell and CalibrationCellText formats one, while
 * ReadCalibration and WriteCalibration move eight ranges and eight offsets between a MemoryGrid
 * and the program's link. Tests that use the link call StartLogger first, then compare the grid,
 * the bytes the logger received or the values it stored.
 */
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/Calibration.h"

namespace vkm::test {
namespace {

TEST(CellNumber, LeadingNumberOfTheText) {
    // Leading blanks and a sign are accepted, and $, x and 0x introduce hexadecimal. Parsing stops
    // at the first character that does not fit, so "12.5" gives 12 and "0x1g" gives 1, and text
    // without a number gives 0. Too many hexadecimal digits end at a large positive value instead
    // of wrapping to a negative one.
    const struct {
        const char* text;
        long long number;
    } cases[] = {
        {"", 0},
        {"  12", 12},
        {"12.5", 12},
        {"abc", 0},
        {"4095", 4095},
        {"5000", 5000},
        {"$FF", 255},
        {"x1f", 31},
        {"0X10", 16},
        {"$", 0},
        {"-5", -5},
        {"+7", 7},
        {" -$10", -16},
        {"\t8", 8},
        {"12 34", 12},
        {"0x1g", 1},
        {"$fffffffffffffffffffff", 0x0FFFFFFFFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(CalibrationCellText, RightAlignedInAtLeastFourCharacters) {
    EXPECT_EQ(CalibrationCellText(12), QStringLiteral("  12"));
    EXPECT_EQ(CalibrationCellText(0), QStringLiteral("   0"));
    EXPECT_EQ(CalibrationCellText(4095), QStringLiteral("4095"));
    // Four is a least width, not a limit: a longer number is kept whole.
    EXPECT_EQ(CalibrationCellText(65535), QStringLiteral("65535"));
}

class CalibrationTest : public ServiceFixture {
  protected:
    // Column 0 holds the channel names, column 1 the ranges and column 2 the offsets.
    static constexpr int kColumns = 3;
    // Row 0 is left to the headings and rows 1 to 8 belong to the channels, so a row's number is
    // its channel's number. That is why the checks skip the first cell with mid(1).
    static constexpr int kRows = 9;
    MemoryGrid grid{kColumns, kRows};
};

TEST_F(CalibrationTest, ReadShowsEveryChannel) {
    sim::LoggerConfig config;
    // 65535 needs more than twelve bits and is still shown in full: reading does not reduce
    // numbers, only writing does.
    config.ranges = {4095, 1, 2, 3, 4, 5, 6, 65535};
    config.offsets = {12, 0, 0, 0, 0, 0, 0, 1000};
    StartLogger(config);
    ASSERT_TRUE(ReadCalibration(program->link, grid));
    EXPECT_EQ(grid.cells[0].mid(1), (QStringList{"Kanál 1", "Kanál 2", "Kanál 3", "Kanál 4",
                                                 "Kanál 5", "Kanál 6", "Kanál 7", "Kanál 8"}));
    EXPECT_EQ(grid.cells[1].mid(1),
              (QStringList{"4095", "   1", "   2", "   3", "   4", "   5", "   6", "65535"}));
    EXPECT_EQ(grid.cells[2].mid(1),
              (QStringList{"  12", "   0", "   0", "   0", "   0", "   0", "   0", "1000"}));
    EXPECT_EQ(logger->Received(), sim::Bytes{'Q'});
}

TEST_F(CalibrationTest, ShortTableLeavesTheGrid) {
    sim::LoggerConfig config;
    config.ranges.fill(7);
    // Sixteen numbers of 16 bits take 32 bytes, so an answer cut after 31 misses its end. The grid
    // must then stay untouched, names included, and not be filled in part.
    config.faults.cutAnswersAfter = 31;
    StartLogger(config, kFastTimeScale);
    grid.SetCell(1, 1, QStringLiteral("typed"));
    EXPECT_FALSE(ReadCalibration(program->link, grid));
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("typed"));
    EXPECT_EQ(grid.Cell(0, 1), QString());
}

// Channel by channel: range bytes, range command, offset bytes, offset command.
sim::Bytes ChannelWrite(int channel, const sim::Bytes& range, const sim::Bytes& offset) {
    // Channels 1 to 8 become 0 to 7, which gives range commands 0x70 to 0x77 and offset commands
    // 0x78 to 0x7F.
    const auto index = static_cast<std::uint8_t>(channel - 1);
    return range + sim::Bytes{static_cast<std::uint8_t>(0x70 + index)} + offset +
           sim::Bytes{static_cast<std::uint8_t>(0x78 + index)};
}

TEST_F(CalibrationTest, WriteSendsEveryNumberReducedToTwelveBits) {
    StartLogger();
    const sim::Bytes zero{0xB0, 0xC0, 0xD0};
    grid.SetCell(1, 1, QStringLiteral("4095"));
    grid.SetCell(2, 1, QStringLiteral("5000"));
    grid.SetCell(1, 2, QStringLiteral("  -1"));
    grid.SetCell(2, 2, QStringLiteral("$10"));
    grid.SetCell(2, 8, QStringLiteral("12.5"));
    WriteCalibration(program->link, grid);

    // Each number goes out as three bytes of four bits, lowest first, marked 0xB0, 0xC0 and 0xD0.
    // 5000 is 0x1388, keeps 0x388 = 904 and is sent as B8 C8 D3, while -1 keeps all twelve bits
    // and becomes 4095. Cells never filled are sent as 0.
    sim::Bytes expected = ChannelWrite(1, {0xBF, 0xCF, 0xDF}, {0xB8, 0xC8, 0xD3}) +
                          ChannelWrite(2, {0xBF, 0xCF, 0xDF}, {0xB0, 0xC1, 0xD0});
    for (int channel = 3; channel <= 7; ++channel)
        expected = expected + ChannelWrite(channel, zero, zero);
    expected = expected + ChannelWrite(8, zero, {0xBC, 0xC0, 0xD0});
    EXPECT_EQ(logger->Received(), expected);
    const sim::LoggerConfig stored = logger->Snapshot();
    EXPECT_EQ(stored.ranges, (std::array<std::uint16_t, 8>{4095, 4095, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored.offsets, (std::array<std::uint16_t, 8>{904, 16, 0, 0, 0, 0, 0, 12}));
}

TEST_F(CalibrationTest, WriteAfterReadSendsTheNumbersBack) {
    sim::LoggerConfig config;
    config.ranges = {4095, 100, 2, 3, 4, 5, 6, 65535};
    config.offsets = {12, 0, 4096, 0, 0, 0, 0, 5000};
    StartLogger(config);
    ASSERT_TRUE(ReadCalibration(program->link, grid));
    WriteCalibration(program->link, grid);
    const sim::LoggerConfig stored = logger->Snapshot();
    // Only numbers within twelve bits survive the round trip: 65535 comes back as 4095, 4096 as 0
    // and 5000 as 904.
    EXPECT_EQ(stored.ranges, (std::array<std::uint16_t, 8>{4095, 100, 2, 3, 4, 5, 6, 4095}));
    EXPECT_EQ(stored.offsets, (std::array<std::uint16_t, 8>{12, 0, 0, 0, 0, 0, 0, 904}));
}

TEST_F(CalibrationTest, SilentLoggerStillGetsEveryByte) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    StartLogger(config, 0.01);
    WriteCalibration(program->link, grid);
    // Eight channels take eight bytes each: three for the range, its command, three for the offset
    // and its command. The last byte, 0x7F, is channel 8's offset command, so the missing answers
    // did not stop the write early.
    EXPECT_EQ(logger->Received().size(), 64u);
    EXPECT_EQ(logger->Received().back(), 0x7F);
}

}  // namespace
}  // namespace vkm::test
