// What the plot draws: the records of a download with the stamps the exports write, the
// points that survive reduction to the screen's width, and the marks on the axes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>

#include "data/PlotSeries.h"
#include "data/PointReduction.h"
#include "data/RecordStamps.h"
#include "plot/PlotAxes.h"
#include "support/QStringPrinting.h"
#include "support/ScopedTimeZone.h"

namespace vkm {
namespace {

// Checks the plot's data path in three stages, without a window. Downloaded packs plain readings
// into a DownloadStore as a logger would leave them, and BuildPlotSeries turns that store, with or
// without a site's Conversion, into times and one value list per channel. ReducePoints then thins
// such lists to the columns of a screen, and TimeTicks and ValueTicks choose the axis marks and
// their labels. Times are milliseconds since the epoch throughout, while expected clock readings
// are local, so tests that cross a clock change set the time zone before they build any QDateTime.
DownloadStore Downloaded(const std::vector<int>& readings, int channels, int interval,
                         const QDateTime& reference) {
    DownloadStore store;
    store.ReadingCount = static_cast<int>(readings.size());
    for (int k = 1; k <= store.ReadingCount; ++k) {
        // The store counts readings from 1 and the vector from 0, hence k - 1.
        store.LowBytes[k] = static_cast<std::uint8_t>(readings[k - 1] & 0xFF);
        // The shift binds tighter than the OR, so bits 8 to 11 of the reading land under a filled
        // upper half: 801 is 0x321 and is stored as 0x21 and 0xF3. The tests expect 801 back, so
        // whoever reads the store has to drop those upper four bits.
        store.HighBytes[k] = static_cast<std::uint8_t>(0xF0 | readings[k - 1] >> 8);
    }
    store.DataChannelCount = static_cast<std::uint8_t>(channels);
    store.IntervalSeconds = interval;
    TakeReference(store, reference);
    return store;
}

qint64 Ms(QDate date, QTime time) {
    return QDateTime(date, time).toMSecsSinceEpoch();
}

TEST(PlotSeriesTest, RecordsCarryTheExportsStampsAndTheTablesValues) {
    // Seven readings on two channels: three records, the seventh reading left out as in the
    // table; the newest record at the reference time, over the leap day.
    const DownloadStore store = Downloaded({801, 0, 4095, 12, 100, 3, 9}, 2, 600,
                                           QDateTime(QDate(2024, 3, 1), QTime(0, 10, 30)));
    Conversion site;
    // Slot 0 is a filler, because channels are numbered from 1. A value is the reading divided by
    // the gain, plus the offset: channel 1 turns 801 into 801 / 2 + 0.5 = 401, and channel 2 turns
    // 12 into 12 / 4 - 10 = -7.
    site.ChannelGain = {0, 2.0, 4.0};
    site.ChannelOffset = {0, 0.5, -10.0};

    const std::vector<qint64> times = {Ms({2024, 2, 29}, {23, 50}), Ms({2024, 3, 1}, {0, 0}),
                                       Ms({2024, 3, 1}, {0, 10})};
    // A null conversion stands for no site chosen. Both cases share the store and the times, so
    // only the values and the converted flag may differ.
    const struct {
        const char* name;
        const Conversion* conversion;
        bool converted;
        std::vector<double> channel1, channel2;
    } cases[] = {
        {"site chosen", &site, true, {401.0, 2048.0, 50.5}, {-10.0, -7.0, -9.25}},
        {"raw counts", nullptr, false, {801, 4095, 100}, {0, 12, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlotSeries series = BuildPlotSeries(store, c.conversion);
        EXPECT_EQ(series.times, times);
        ASSERT_EQ(series.channels.size(), 2u);
        EXPECT_EQ(series.channels[0].number, 1);
        EXPECT_EQ(series.channels[1].number, 2);
        EXPECT_EQ(series.channels[0].converted, c.converted);
        EXPECT_EQ(series.channels[0].values, c.channel1);
        EXPECT_EQ(series.channels[1].values, c.channel2);
    }
}

// A third channel keeps its raw counts under a site's constants: its axis says so.
TEST(PlotSeriesTest, ChannelsTheConstantsLeaveAsTheyAreShowRawCounts) {
    const DownloadStore store =
        Downloaded({1, 2, 3}, 3, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    Conversion site;
    // Channel 1 has gain 1 but offset 5, channel 2 offset 0 but gain 2, so either constant alone
    // makes a channel converted. Channel 3 has gain 1 and offset 0, which changes nothing, and so
    // counts as raw.
    site.ChannelGain = {0, 1.0, 2.0, 1.0};
    site.ChannelOffset = {0, 5.0, 0.0, 0.0};
    const PlotSeries series = BuildPlotSeries(store, &site);
    ASSERT_EQ(series.channels.size(), 3u);
    EXPECT_TRUE(series.channels[0].converted);
    EXPECT_TRUE(series.channels[1].converted);
    EXPECT_FALSE(series.channels[2].converted);
    EXPECT_EQ(series.channels[0].values, std::vector<double>{6.0});
}

// Channels 9-16 have no constants: raw counts, whatever the site's gains.
TEST(PlotSeriesTest, ChannelsBeyondEightShowRawCounts) {
    std::vector<int> readings(16);
    // Sixteen readings on sixteen channels make one record, with channel n reading 99 + n, so a
    // mixed-up channel shows in its value.
    for (int c = 0; c < 16; ++c) readings[static_cast<std::size_t>(c)] = 100 + c;
    const DownloadStore store =
        Downloaded(readings, 16, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    Conversion site;
    // Fills every slot of the array, so the raw channels below cannot be explained by a missing
    // gain.
    site.ChannelGain.fill(2.0);
    const PlotSeries series = BuildPlotSeries(store, &site);
    ASSERT_EQ(series.channels.size(), 16u);
    // Index 7 is channel 8, the last one with constants: 107 / 2 = 53.5.
    EXPECT_EQ(series.channels[7].values, std::vector<double>{53.5});
    for (std::size_t c = 8; c < 16; ++c) {
        EXPECT_FALSE(series.channels[c].converted) << c + 1;
        EXPECT_EQ(series.channels[c].values, std::vector<double>{100.0 + double(c)}) << c + 1;
    }
}

TEST(PlotSeriesTest, TimesRunInRealSecondsAcrossTheClockChange) {
    // Must stand before the reference is made, since toLocalTime uses the zone in force at that
    // moment. The reference of 03:00 UTC becomes 04:00 local time.
    test::ScopedTimeZone prague("Europe/Prague");
    // 27 October 2024: 03:00 summer time becomes 02:00 winter time.
    const QDateTime reference = QDateTime(QDate(2024, 10, 27), QTime(3, 0), Qt::UTC).toLocalTime();
    const PlotSeries series =
        BuildPlotSeries(Downloaded({1, 2, 3, 4, 5}, 1, 3600, reference), nullptr);
    ASSERT_EQ(series.times.size(), 5u);
    for (std::size_t i = 1; i < series.times.size(); ++i)
        EXPECT_EQ(series.times[i] - series.times[i - 1], 3'600'000);
    QStringList clock;
    for (const qint64 time : series.times)
        clock << QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("HH:mm"));
    // 02:00 appears twice because midnight UTC is still summer time and 01:00 UTC is already
    // winter time. The steps between records stay at one hour all the same.
    EXPECT_EQ(clock, (QStringList{"01:00", "02:00", "02:00", "03:00", "04:00"}));
}

TEST(PlotSeriesTest, NoChannelsOrIncompleteRecordsGiveNoPoints) {
    // Zero channels must not lead to a division by zero, and one reading on two channels does not
    // fill a single record.
    for (const int channels : {0, 2}) {
        const PlotSeries series =
            BuildPlotSeries(Downloaded({7}, channels, 600, QDateTime::currentDateTime()), nullptr);
        EXPECT_TRUE(series.Empty()) << channels;
    }
}

TEST(PointReductionTest, FewPointsStayAndManyKeepEveryColumnsExtremes) {
    std::vector<qint64> times;
    std::vector<double> values;
    for (int i = 0; i < 10'000; ++i) {
        times.push_back(i * 1000);
        values.push_back(std::sin(i / 50.0));
    }
    values[5'003] = 40.0;  // a spike and a drop only one reading wide
    values[7'777] = -40.0;

    // Few points in the range: all of them, with one on either side.
    const std::vector<QPointF> close = ReducePoints(times, values, 100'500, 110'500, 100);
    // Readings 101 to 110 lie inside the range, and their neighbours 100 and 111 let the line run
    // to both edges: 10 + 2 = 12.
    ASSERT_EQ(close.size(), 12u);
    EXPECT_EQ(close.front(), QPointF(100'000, values[100]));
    EXPECT_EQ(close.back(), QPointF(111'000, values[111]));

    const int columns = 200;
    const std::vector<QPointF> whole = ReducePoints(times, values, 0, 9'999'000, columns);
    // At most four points are allowed per column. The extra column is for the last time, which
    // falls exactly on the right edge: 9,999,000 divided by the column width of 49,995 is 200, one
    // past the last index of 199.
    EXPECT_LE(whole.size(), static_cast<std::size_t>(4 * (columns + 1)));
    EXPECT_EQ(whole.front(), QPointF(0, values[0]));
    EXPECT_EQ(whole.back(), QPointF(9'999'000, values[9'999]));
    // The comparison is strict, so two points may share a time but none may go back.
    EXPECT_TRUE(std::is_sorted(whole.begin(), whole.end(),
                               [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    EXPECT_NE(std::find(whole.begin(), whole.end(), QPointF(5'003'000, 40.0)), whole.end());
    EXPECT_NE(std::find(whole.begin(), whole.end(), QPointF(7'777'000, -40.0)), whole.end());
    // Every column spans the values it holds.
    const double perColumn = 9'999'000.0 / columns;
    // Steps of 37 sample six columns, 0 to 185, which saves scanning all 10,000 readings for every
    // column.
    for (int column = 0; column < columns; column += 37) {
        double low = 1e9, high = -1e9;
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (std::floor(static_cast<double>(times[i]) / perColumn) != column) continue;
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
        // The start values lie far outside the data's -40 to 40, so a column that kept no point
        // fails the comparison instead of passing by chance.
        double keptLow = 1e9, keptHigh = -1e9;
        for (const QPointF& point : whole) {
            if (std::floor(point.x() / perColumn) != column) continue;
            keptLow = std::min(keptLow, point.y());
            keptHigh = std::max(keptHigh, point.y());
        }
        EXPECT_EQ(keptLow, low) << column;
        EXPECT_EQ(keptHigh, high) << column;
    }

    EXPECT_TRUE(ReducePoints({}, {}, 0, 1, 100).empty());
}

TEST(PlotAxesTest, TimeMarksFallOnRoundLocalTimesWithTheDateWhereItChanges) {
    // The span and the width together decide the step. In the first case 4.5 hours on 600 pixels
    // put hourly marks about 133 pixels apart, and in the second 57 seconds on 500 pixels lead to
    // steps of 15 seconds. A mark exactly on the end of the range is included, as 09:06:00 and
    // 1.1.2025 show.
    const struct {
        const char* name;
        QDateTime from, to;
        int pixels;
        QStringList marks;  // time and, where shown, the date
    } cases[] = {
        {"hours over midnight",
         {QDate(2024, 3, 7), QTime(21, 40)},
         {QDate(2024, 3, 8), QTime(2, 10)},
         600,
         {"22:00 7.3.2024", "23:00", "00:00 8.3.2024", "01:00", "02:00"}},
        {"seconds",
         {QDate(2024, 3, 7), QTime(9, 5, 3)},
         {QDate(2024, 3, 7), QTime(9, 6, 0)},
         500,
         {"09:05:15 7.3.2024", "09:05:30", "09:05:45", "09:06:00"}},
        {"days",
         {QDate(2024, 2, 27), QTime(13, 0)},
         {QDate(2024, 3, 2), QTime(1, 0)},
         500,
         {" 28.2.2024", " 29.2.2024", " 1.3.2024", " 2.3.2024"}},
        {"quarters",
         {QDate(2024, 2, 10), QTime(8, 0)},
         {QDate(2025, 1, 1), QTime(0, 0)},
         500,
         {" 1.4.2024", " 1.7.2024", " 1.10.2024", " 1.1.2025"}},
        {"years",
         {QDate(2016, 3, 2), QTime(0, 0)},
         {QDate(2026, 3, 2), QTime(0, 0)},
         1200,
         {" 1.1.2017", " 1.1.2018", " 1.1.2019", " 1.1.2020", " 1.1.2021", " 1.1.2022", " 1.1.2023",
          " 1.1.2024", " 1.1.2025", " 1.1.2026"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList marks;
        for (const AxisTick& tick :
             TimeTicks(static_cast<double>(c.from.toMSecsSinceEpoch()),
                       static_cast<double>(c.to.toMSecsSinceEpoch()), c.pixels, 96)) {
            // Marks a day or more apart have no time text, so their joined form begins with the
            // space, as in " 28.2.2024".
            marks << (tick.dateLabel.isEmpty() ? tick.label : tick.label + ' ' + tick.dateLabel);
        }
        EXPECT_EQ(marks, c.marks);
    }
}

// Across a change of the clock, marks several hours apart stay on the hours the clock shows.
TEST(PlotAxesTest, HourMarksStayOnWholeLocalHoursAcrossAClockChange) {
    // A POSIX zone rule: an hour ahead of UTC in winter, with changes on the last Sundays of March
    // and October. It has to be in force before the cases below, whose QDateTimes are local.
    const test::ScopedTimeZone prague("CET-1CEST,M3.5.0,M10.5.0/3");
    // In spring 02:00 does not exist on 31 March, so the mark after 00:00 is 04:00, three real
    // hours later. In autumn seven real hours lie between 00:00 and 06:00 on 27 October. Adding a
    // fixed number of milliseconds would shift every mark after the change by an hour.
    const struct {
        const char* name;
        QDateTime from, to;
        int pixels;
        QStringList marks;
    } cases[] = {
        {"spring, two hours",
         {QDate(2024, 3, 30), QTime(20, 0)},
         {QDate(2024, 3, 31), QTime(12, 0)},
         800,
         {"20:00", "22:00", "00:00", "04:00", "06:00", "08:00", "10:00", "12:00"}},
        {"autumn, six hours",
         {QDate(2024, 10, 26), QTime(12, 0)},
         {QDate(2024, 10, 28), QTime(0, 0)},
         672,
         {"12:00", "18:00", "00:00", "06:00", "12:00", "18:00", "00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList marks;
        for (const AxisTick& tick :
             TimeTicks(static_cast<double>(c.from.toMSecsSinceEpoch()),
                       static_cast<double>(c.to.toMSecsSinceEpoch()), c.pixels, 96)) {
            marks << tick.label;
        }
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(PlotAxesTest, ValueMarksStepByOneTwoOrFiveAndUseAPoint) {
    // On 200 pixels a step of 500 would put marks for 0 to 4095 about 24 pixels apart, below the
    // 28 passed in, so 1000 is used. The second case also requires zero to read "0.0", with the
    // decimals of its neighbours and no minus sign.
    const struct {
        double low, high;
        int pixels;
        QStringList marks;
    } cases[] = {
        {0, 4095, 200, {"0", "1000", "2000", "3000", "4000"}},
        {-0.13, 0.27, 150, {"-0.1", "0.0", "0.1", "0.2"}},
        {240.3, 241.7, 100, {"240.5", "241.0", "241.5"}},
    };
    for (const auto& c : cases) {
        QStringList marks;
        for (const AxisTick& tick : ValueTicks(c.low, c.high, c.pixels, 28)) marks << tick.label;
        EXPECT_EQ(marks, c.marks) << c.low << " " << c.high;
    }
}

}  // namespace
}  // namespace vkm
