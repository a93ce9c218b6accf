// "Graf" on the technician's road: download from the simulated logger, see both channels,
// pick a site and see the values the table would hold, zoom in.
#include <QAccessible>
#include <QWheelEvent>

#include "data/DataFixture.h"
#include "plot/PlotForm.h"
#include "sim/LoggerConfig.h"

namespace vkm {
namespace {

// Drives the main window against a simulated logger, from the download button to the plot's
// visible range. Each test writes a one-site register, fills the logger's readings, starts the
// window through the fixture, downloads and only then triggers Graf1, after which the PlotForm can
// be found as a child of the window. From there the checks read the plot's View: its series for
// times and values, and From and To for zooming and panning. The same plot pointer is used to the
// end of each test, so later site choices and downloads have to reach that one window.
class PlotEndToEndTest : public test::DataFixture {};

qint64 At(QTime time) {
    return QDateTime(QDate(2024, 3, 7), time).toMSecsSinceEpoch();
}

TEST_F(PlotEndToEndTest, DownloadThenGrafShowsBothChannelsRawThenConverted) {
    WriteRegister({{"ZDAR", "Žďár n. S. – jez", "245,50", "12.5", "100", "-3,5", "40"}});
    sim::LoggerConfig config;
    config.channels = 2;
    config.intervalCode = 0xB5;  // 600 s
    // Twelve records: channel 1 climbs by 200, channel 2 by 40.
    std::vector<double> raw1, raw2, value1, value2;
    for (int r = 0; r < 12; ++r) {
        // Readings are interleaved by channel: each record adds channel 1 first, then channel 2.
        // Swapping the two pushes would swap the curves.
        config.readings.push_back(200 * r);
        config.readings.push_back(40 * r);
        raw1.push_back(200 * r);
        raw2.push_back(40 * r);
        value1.push_back(245.5 - 12.5 + 2.0 * r);  // mnm - hl_zap + raw / p_koef
        value2.push_back(-3.5 + 1.0 * r);          // tepl + raw / t_koef
    }
    TForm1& window = Start(config, /*dbfFormat=*/true);
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);

    window.Graf1->trigger();
    auto* plot = window.findChild<PlotForm*>();
    ASSERT_NE(plot, nullptr);
    const PlotSeries& series = plot->View->Series();
    // 7 March 2024 09:05:17 with 600 s: the newest record at 09:00, the oldest 110 min before.
    ASSERT_EQ(series.times.size(), 12u);
    EXPECT_EQ(series.times.front(), At({7, 10}));
    EXPECT_EQ(series.times.back(), At({9, 0}));
    ASSERT_EQ(series.channels.size(), 2u);
    EXPECT_EQ(series.channels[0].values, raw1);
    EXPECT_EQ(series.channels[1].values, raw2);

    ClickSite(0);
    window.Graf1->trigger();
    EXPECT_EQ(plot->View->Series().times.back(), At({9, 0}));
    // With p_koef 100 and t_koef 40 the values run 233, 235, 237 and -3.5, -2.5, -1.5. All are
    // exact in binary, so whole vectors compare without a tolerance.
    EXPECT_EQ(plot->View->Series().channels[0].values, value1);
    EXPECT_EQ(plot->View->Series().channels[1].values, value2);

    plot->resize(800, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    const double span = plot->View->To() - plot->View->From();
    const QPointF middle(plot->View->width() / 2.0, plot->View->height() / 3.0);
    QWheelEvent wheel(middle, plot->View->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the wheel event before it returns, so the next line already reads the new
    // range.
    QCoreApplication::sendEvent(plot->View, &wheel);
    EXPECT_LT(plot->View->To() - plot->View->From(), span);
}

// "Graf" is a window of its own, follows a site choice and a new download without being
// asked again, and takes the keyboard.
TEST_F(PlotEndToEndTest, GrafIsAWindowThatFollowsTheDataAndTakesTheKeyboard) {
    WriteRegister({{"ZDAR", "Žďár n. S. – jez", "245,50", "12.5", "100", "-3,5", "40"}});
    sim::LoggerConfig config;
    config.channels = 2;
    // 24 readings on two channels make 12 records, a count that must differ from the second
    // download's for the later size check to mean anything.
    config.readings.assign(24, 100);
    TForm1& window = Start(config, /*dbfFormat=*/true);
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    window.Graf1->trigger();
    auto* plot = window.findChild<PlotForm*>();
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));

    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(plot);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Graf"));

    ClickSite(0);
    EXPECT_TRUE(plot->View->Series().channels[0].converted);
    // 40 readings on two channels give 20 records instead of 12. Graf1 is not triggered again, so
    // a size of 20 shows that the open plot took the new download by itself.
    logger->Configure([](sim::LoggerConfig& next) { next.readings.assign(40, 200); });
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    EXPECT_EQ(plot->View->Series().times.size(), 20u);

    PlotView& view = *plot->View;
    const double wholeFrom = view.From(), wholeTo = view.To();
    // Captures the view by reference and reads From and To at every call, so it gives the span
    // after the latest key, not a stored one.
    const auto span = [&] { return view.To() - view.From(); };
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_LT(span(), wholeTo - wholeFrom);
    const double zoomedFrom = view.From(), zoomedSpan = span();
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_GT(view.From(), zoomedFrom);
    EXPECT_DOUBLE_EQ(span(), zoomedSpan);
    const double pannedFrom = view.From();
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_LT(view.From(), pannedFrom);
    EXPECT_DOUBLE_EQ(span(), zoomedSpan);
    QTest::keyClick(&view, Qt::Key_Plus);
    QTest::keyClick(&view, Qt::Key_Minus);
    // Zooming in and back out may leave a rounding error in the last bits, hence the comparison
    // within a few units of precision. Home is checked for exact equality because it has to
    // restore the whole range itself.
    EXPECT_DOUBLE_EQ(span(), zoomedSpan);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.From(), wholeFrom);
    EXPECT_EQ(view.To(), wholeTo);
}

}  // namespace
}  // namespace vkm
