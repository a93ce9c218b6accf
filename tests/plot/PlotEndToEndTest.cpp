// "Graf" on the technician's road: download from the simulated logger, see both channels,
// pick a site and see the values the table would hold, zoom in.
#include <QWheelEvent>

#include "data/DataFixture.h"
#include "plot/PlotForm.h"
#include "sim/LoggerConfig.h"

namespace vkm {
namespace {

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
    EXPECT_EQ(plot->View->Series().channels[0].values, value1);
    EXPECT_EQ(plot->View->Series().channels[1].values, value2);

    plot->resize(800, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    const double span = plot->View->To() - plot->View->From();
    const QPointF middle(plot->View->width() / 2.0, plot->View->height() / 3.0);
    QWheelEvent wheel(middle, plot->View->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot->View, &wheel);
    EXPECT_LT(plot->View->To() - plot->View->From(), span);
}

}  // namespace
}  // namespace vkm
