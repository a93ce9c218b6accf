// The window "Historie" on a history of three downloads of one site: one overlapping the
// other and disagreeing once, the third after a gap.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "data/SiteRegister.h"
#include "history/HistoryForm.h"
#include "history/HistoryKeeper.h"
#include "support/FileReaders.h"
#include "support/RecordingMessages.h"
#include "support/ScopedTimeZone.h"
#include "tests/history/Downloads.h"

namespace vkm::test {
namespace {

// The program's keeper of the history at `target`, whose worker the window reads through.
struct KeptHistory {
    KeptHistory(const QTemporaryDir& folder, const HistoryTarget& target)
        : archive{folder.filePath(QStringLiteral("archiv/"))}, keeper(messages, archive) {
        keeper.Location = target.sqlitePath;
    }

    RecordingMessages messages;
    DownloadArchive archive;
    HistoryKeeper keeper;
};

TEST(HistoryFormTest, ShowsOneSeriesWithItsDisagreementAndGapAndExportsIt) {
    ScopedTimeZone zone("Europe/Prague");
    QTemporaryDir folder;
    HistoryTarget target;
    target.sqlitePath = folder.filePath(QStringLiteral("historie.sqlite"));
    HistoryStore history(target);
    constexpr int kInterval = 600;
    const qint64 disputed = kMonday + 7 * kInterval;
    const ReadingAt differentOnce = [&](qint64 atUtc, int channel) {
        return SteadyReading(atUtc, channel) + (atUtc == disputed ? 5 : 0);
    };
    Conversion constants;
    constants.ChannelGain = {0, 100.0, 40.0};
    constants.ChannelOffset = {0, 233.0, -20.0};
    for (const auto& download :
         {MakeDownload(kMonday, 10, kInterval),
          MakeDownload(kMonday + 5 * kInterval, 10, kInterval, 2, 3600, differentOnce),
          MakeDownload(kMonday + 20 * kInterval, 5, kInterval)}) {
        const ImportResult result = history.Import(*download, {});
        ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("Brno"), constants, 2));
    }
    KeptHistory kept(folder, target);
    RecordingMessages& messages = kept.messages;
    HistoryForm form(kept.keeper, messages);

    form.ShowSites();
    kept.keeper.Settle();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(form.SiteList->count(), 1);
    // A disputed instant is one record, in the list as in the summary.
    EXPECT_EQ(form.SiteList->item(0)->text(), QStringLiteral("Brno (3 stažení, 20 záznamů)"));
    form.SiteList->setCurrentRow(0);
    kept.keeper.Settle();

    EXPECT_EQ(form.DownloadTable->rowCount(), 3);
    EXPECT_TRUE(
        form.SummaryLabel->text().contains(QStringLiteral("Záznamů: 20 · neshod: 1 · mezer: 1")))
        << form.SummaryLabel->text().toStdString();
    // 15 instants of the first two downloads (one with two values), the gap, 5 more.
    const PlotSeries& series = form.Plot->Series();
    ASSERT_EQ(series.times.size(), 22u);
    ASSERT_EQ(series.channels.size(), 2u);
    EXPECT_TRUE(series.channels[0].converted);
    const auto& level = series.channels[0].values;
    EXPECT_EQ(std::count_if(level.begin(), level.end(), [](double v) { return std::isnan(v); }), 1);
    EXPECT_TRUE(std::isnan(level[16]));
    EXPECT_DOUBLE_EQ(level[0], 233.0 + SteadyReading(kMonday, 1) / 100.0);

    messages.saveAnswers.push_back(folder.filePath(QStringLiteral("brno.csv")));
    form.ExportButton->click();
    kept.keeper.Settle();
    const QList<QByteArray> rows =
        FileBytes(folder.filePath(QStringLiteral("brno.csv"))).split('\n');
    ASSERT_EQ(rows.size(), 21 + 2);  // the header and the end of the last row
    EXPECT_TRUE(rows[1].startsWith("2026-03-02;01:00;")) << rows[1].toStdString();
    EXPECT_EQ(messages.infos, QStringList());
}

// A new user: an empty history says how data get in; a download linked to no site is
// listed apart and linked from there to a site of the register.
TEST(HistoryFormTest, DownloadsOfNoSiteAreListedApartAndLinkedFromThere) {
    ScopedTimeZone zone("Europe/Prague");
    QTemporaryDir folder;
    HistoryTarget target;
    target.sqlitePath = folder.filePath(QStringLiteral("historie.sqlite"));
    HistoryStore history(target, folder.filePath(QStringLiteral("archiv/")));
    KeptHistory kept(folder, target);
    RecordingMessages& messages = kept.messages;
    const SiteRow zdar = {"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"};
    HistoryForm form(kept.keeper, messages, [&] { return std::vector<SiteRow>{zdar}; });

    form.ShowSites();
    kept.keeper.Settle();
    EXPECT_EQ(form.SiteList->count(), 0);
    EXPECT_TRUE(form.SummaryLabel->text().startsWith(QStringLiteral("Historie je zatím prázdná")));

    ASSERT_TRUE(history.Import(*MakeDownload(kMonday, 10, 600), {}).added);
    form.Refresh();
    kept.keeper.Settle();
    ASSERT_EQ(form.SiteList->count(), 1);
    EXPECT_EQ(form.SiteList->item(0)->text(), QStringLiteral("Nepřiřazená stažení (1)"));
    form.SiteList->setCurrentRow(0);
    kept.keeper.Settle();
    EXPECT_EQ(form.DownloadTable->rowCount(), 1);
    ASSERT_FALSE(form.LinkButton->isHidden());
    EXPECT_EQ(form.LinkSiteBox->currentText(), QStringLiteral("ZDAR"));
    form.LinkButton->click();
    kept.keeper.Settle();

    ASSERT_EQ(form.SiteList->count(), 1);
    EXPECT_EQ(form.SiteList->item(0)->text(), QStringLiteral("ZDAR (1 stažení, 10 záznamů)"));
    form.SiteList->setCurrentRow(0);
    kept.keeper.Settle();
    EXPECT_EQ(form.FromEdit->date(), QDate(2026, 3, 2));
    EXPECT_TRUE(form.LinkButton->isHidden());
    EXPECT_EQ(messages.infos, QStringList());
}

}  // namespace
}  // namespace vkm::test
