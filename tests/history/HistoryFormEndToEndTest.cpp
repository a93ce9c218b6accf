// "Historie" on the technician's road: the same logger downloaded three times without
// being erased, each download saved for its site, gives one series without doubled records;
// a history that could not be opened is tried again when the technician asks for it.
#include <QFile>

#include "data/DataFixture.h"
#include "history/HistoryForm.h"
#include "history/HistoryTarget.h"
#include "sim/LoggerConfig.h"

namespace vkm {
namespace {

class HistoryFormEndToEndTest : public test::DataFixture {};

TEST_F(HistoryFormEndToEndTest, ThreeOverlappingDownloadsMakeOneSeries) {
    WriteRegister({{"ZDAR", "Žďár n. S. – jez", "245,50", "12.5", "100", "-3,5", "40"}});
    // An hour later the logger holds six more 10-minute records.
    const struct {
        QTime at;
        int records;
    } visits[] = {{{9, 5, 17}, 12}, {{10, 5, 17}, 18}, {{11, 5, 17}, 24}};
    for (const auto& visit : visits) {
        sim::LoggerConfig config;
        config.channels = 2;
        config.intervalCode = 0xB5;  // 600 s
        for (int r = 0; r < visit.records; ++r) {
            config.readings.push_back(static_cast<std::uint16_t>(100 * r));
            config.readings.push_back(static_cast<std::uint16_t>(40 * r));
        }
        now = QDateTime(QDate(2024, 3, 7), visit.at);
        TForm1& window = Start(config, /*dbfFormat=*/true);
        QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
        ClickSite(0);
        messages.saveAnswers.push_back(PathOf(QStringLiteral("zdar-%1.dbf").arg(visit.records)));
        QTest::mouseClick(window.UloBtn, Qt::LeftButton);
        ASSERT_FALSE(window.UloBtn->isEnabled()) << messages.infos.join(u'\n').toStdString();
    }

    form->Historie1->trigger();
    SettleHistory();
    auto* history = form->findChild<HistoryForm*>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    ASSERT_EQ(history->SiteList->count(), 1);
    history->SiteList->setCurrentRow(0);
    SettleHistory();

    EXPECT_EQ(history->DownloadTable->rowCount(), 3);
    const PlotSeries& series = history->Plot->Series();
    ASSERT_EQ(series.times.size(), 24u);
    for (std::size_t i = 1; i < series.times.size(); ++i)
        EXPECT_EQ(series.times[i] - series.times[i - 1], 600'000);
    // The newest record at 11:00 local; channel 1 = 245.50 - 12.5 + raw / 100.
    EXPECT_EQ(series.times.back(), QDateTime(QDate(2024, 3, 7), QTime(11, 0)).toMSecsSinceEpoch());
    ASSERT_EQ(series.channels.size(), 2u);
    EXPECT_DOUBLE_EQ(series.channels[0].values.back(), 233.0 + 23.0);
    EXPECT_TRUE(history->SummaryLabel->text().contains(QStringLiteral("neshod: 0")));
    EXPECT_TRUE(history->SummaryLabel->text().contains(QStringLiteral("mezer: 0")));
    EXPECT_EQ(messages.infos, QStringList());
}

TEST_F(HistoryFormEndToEndTest, AHistoryThatCouldNotBeOpenedIsTriedAgainWhenAskedFor) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"}});
    // A file stands where the history's folder should be: the download's storing says so.
    const QString folder = PathOf(QStringLiteral("sdilena"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_EQ(WriteHistoryLocation(ProgramDir(), folder + QStringLiteral("/historie.sqlite")),
              QString());
    sim::LoggerConfig config;
    config.readings = {1, 1, 2, 2, 3, 3};
    TForm1& window = Start(config);
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    SettleHistory();
    ASSERT_EQ(messages.infos.size(), 1) << messages.infos.join(u'\n').toStdString();
    EXPECT_FALSE(program.history.HoldsLoadedDownload());

    const auto shown = [&] {
        const auto* history = window.findChild<HistoryForm*>();
        return history && history->isVisible();
    };
    window.Historie1->trigger();
    SettleHistory();
    ASSERT_EQ(messages.infos.size(), 2) << "still not there, and told again";
    EXPECT_EQ(messages.infos[1], messages.infos[0]);
    EXPECT_FALSE(shown());

    ASSERT_TRUE(QFile::remove(folder));
    window.Historie1->trigger();
    SettleHistory();
    EXPECT_TRUE(shown());
    EXPECT_EQ(messages.infos.size(), 2);
    // The data loaded meanwhile are in it, ready for a site.
    EXPECT_TRUE(program.history.HoldsLoadedDownload());
}

}  // namespace
}  // namespace vkm
