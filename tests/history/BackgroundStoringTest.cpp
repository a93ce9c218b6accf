// Storing a download in the history on a thread of its own: the window goes on handling
// events while a server keeps it waiting, says on the status line what the history does and
// did, and a program that ends meanwhile leaves the download whole in the history.
#include <QDir>
#include <QStatusBar>
#include <QTimer>

#include "data/DataFixture.h"
#include "data/DownloadRecords.h"
#include "history/HistoryForm.h"
#include "sim/LoggerConfig.h"
#include "tests/history/Downloads.h"
#include "tests/history/HistoryBackend.h"
#include "tests/history/SilentPeer.h"

namespace vkm::test {
namespace {

// Six 10-minute records of two channels.
sim::LoggerConfig SixRecords() {
    sim::LoggerConfig config;
    config.channels = 2;
    for (std::uint16_t r = 0; r < 6; ++r) config.readings.insert(config.readings.end(), {r, r});
    return config;
}

class BackgroundStoringTest : public DataFixture {
  protected:
    void UseHistoryAt(const QString& location) {
        ASSERT_EQ(WriteHistoryLocation(ProgramDir(), location), QString());
    }

    // Every status line the window shows from now on.
    QStringList& WatchStatusLine() {
        QObject::connect(form->statusBar(), &QStatusBar::messageChanged, form.get(),
                         [this](const QString& text) {
                             if (!text.isEmpty()) statusLines << text;
                         });
        return statusLines;
    }

    QStringList statusLines;
};

TEST_F(BackgroundStoringTest, TheWindowHandlesEventsWhileASilentServerKeepsTheStoreWaiting) {
    const SilentPeer silent;
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"}});
    UseHistoryAt(QStringLiteral("postgresql://technik@127.0.0.1:%1/vkm?connect_timeout=2")
                     .arg(silent.Port()));
    TForm1& window = Start(SixRecords());
    WatchStatusLine();
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);

    // The download is done and kept in the archive; the history is still at it.
    EXPECT_EQ(QDir(program.archive.Folder).entryList({"*.odb"}, QDir::Files).size(), 1);
    ASSERT_TRUE(program.history.Storing());
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Historie: ukládám načtená data…")))
        << statusLines.join(u'\n').toStdString();
    // A link waits for the store without holding the window.
    ClickSite(0);
    window.PriraditKLokalite1Click();
    EXPECT_TRUE(program.history.Linking());
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Historie: čekám na dokončení ukládání…"));
    bool handledWhileStoring = false;
    QTimer::singleShot(0, [&] { handledWhileStoring = program.history.Storing(); });
    SettleHistory();
    EXPECT_TRUE(handledWhileStoring);
    EXPECT_FALSE(program.history.Linking());

    // Told once in a box and on the status line, with the reason.
    ASSERT_EQ(messages.infos.size(), 1) << messages.infos.join(u'\n').toStdString();
    EXPECT_TRUE(messages.infos[0].contains(u"timeout")) << messages.infos[0].toStdString();
    const QString last = window.statusBar()->currentMessage();
    EXPECT_TRUE(last.startsWith(QStringLiteral("Historie: načtená data nelze uložit: ")) &&
                last.contains(u"timeout"))
        << last.toStdString();
    EXPECT_FALSE(program.history.HoldsLoadedDownload());
}

// "Historie" asked for while the server keeps it waiting: the window handles events, says
// what it waits for, and gives the reason in a box; the empty window is not shown.
TEST_F(BackgroundStoringTest, TheWindowHandlesEventsWhileHistorieWaitsForASilentServer) {
    const SilentPeer silent;
    UseHistoryAt(QStringLiteral("postgresql://technik@127.0.0.1:%1/vkm?connect_timeout=2")
                     .arg(silent.Port()));
    TForm1& window = Start({});
    WatchStatusLine();
    window.Historie1->trigger();
    bool handledWhileOpening = false;
    QTimer::singleShot(0, [&] { handledWhileOpening = !program.history.Idle(); });
    SettleHistory();
    EXPECT_TRUE(handledWhileOpening);
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Historie: načítám přehled lokalit…")))
        << statusLines.join(u'\n').toStdString();

    ASSERT_EQ(messages.infos.size(), 1) << messages.infos.join(u'\n').toStdString();
    EXPECT_TRUE(messages.infos[0].contains(u"timeout")) << messages.infos[0].toStdString();
    const auto* history = window.findChild<HistoryForm*>();
    EXPECT_TRUE(!history || !history->isVisible());
    EXPECT_NE(window.statusBar()->currentMessage(),
              QStringLiteral("Historie: načítám přehled lokalit…"));
}

// The same program on a server that answers: the quiet sync and the store report what they
// did, an open "Historie" shows the download, and a link waits for the store to end.
TEST_F(BackgroundStoringTest, AServerIsSyncedAndGetsTheDownloadInTheBackground) {
    const auto server = TestServer();
    if (!server) GTEST_SKIP() << "no PostgreSQL server (run under with-postgres.sh)";
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"}});
    UseHistoryAt(QStringLiteral("postgresql:///%1?host=%2&user=%3")
                     .arg(NewTestDatabase(*server), server->host, server->user));
    TForm1& window = Start(SixRecords());
    WatchStatusLine();
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    ClickSite(0);
    // Linking waits for the store, then links.
    window.PriraditKLokalite1Click();
    SettleHistory();
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Data jsou v historii přiřazena k lokalitě ZDAR."));
    EXPECT_EQ(
        statusLines.mid(0, 5).join(u'\n').toStdString(),
        QStringList({"Historie: doplňuji data ze složky archivu…",
                     "Historie: ukládám načtená data…", "Historie: čekám na dokončení ukládání…",
                     "Historie: ze složky archivu přidáno stažení: 1, přiřazení k "
                     "lokalitám: 0",
                     "Historie: načtená data v ní už jsou."})
            .join(u'\n')
            .toStdString());
    window.Historie1->trigger();
    SettleHistory();
    auto* history = window.findChild<HistoryForm*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->SiteList->item(0)->text(), QStringLiteral("ZDAR (1 stažení, 6 záznamů)"));
    EXPECT_EQ(messages.infos, QStringList());
}

// A saved ODB file gives only the minute; opened again, the history's reply gives the loaded
// data the download's exact instant, and the loaded-data text says so.
TEST_F(BackgroundStoringTest, AFileKnownToTheMinuteTakesTheExactInstantWhenTheHistoryAnswers) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"}});
    sim::LoggerConfig config = SixRecords();
    config.intervalCode = 0xB0;  // 10 s: the newest record at 9:05:10
    TForm1& window = Start(config);
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    const QDateTime exact = program.download.Value().RefInstant;
    ASSERT_NE(exact.time().second(), 0);
    ClickSite(0);
    messages.saveAnswers.push_back(PathOf(QStringLiteral("zdar.odb")));
    QTest::mouseClick(window.UloBtn, Qt::LeftButton);

    messages.openAnswers.push_back(PathOf(QStringLiteral("zdar.odb")));
    window.OtevritODB1->trigger();
    EXPECT_NE(program.download.Value().RefInstant, exact);
    SettleHistory();
    EXPECT_EQ(program.download.Value().RefInstant, exact);
    EXPECT_TRUE(window.LoadedData->text().endsWith(
        QStringLiteral("čas nejnovějšího odměru je přesně podle historie")))
        << window.LoadedData->text().toStdString();
    EXPECT_EQ(messages.infos, QStringList());
}

class ClosingWhileStoringTest : public HistoryBackendTest {};

// Ending the program while a store runs waits for it: the download is whole in the history.
TEST_P(ClosingWhileStoringTest, LeavesTheDownloadWhole) {
    const QString archive = folder_.filePath(QStringLiteral("archiv/"));
    const SharedDownload store = MakeDownload(kMonday, 16'000, 600);
    {
        RecordingMessages messages;
        const DownloadArchive folder{archive};
        HistoryKeeper keeper(messages, folder);
        if (GetParam() == Backend::Postgres) {
            keeper.Location = QStringLiteral("postgresql:///%1?host=%2&user=%3")
                                  .arg(target_.database, target_.host, target_.user);
        } else {
            keeper.Location = target_.sqlitePath;
        }
        keeper.Keep(store);
        ASSERT_TRUE(keeper.Storing());
    }
    HistoryStore history(target_);
    const auto downloads = history.Downloads({});
    ASSERT_TRUE(downloads) << history.Error().toStdString();
    ASSERT_EQ(downloads->size(), 1u);
    EXPECT_EQ(downloads->front().records, RecordCount(*store));
}

INSTANTIATE_TEST_SUITE_P(Backends, ClosingWhileStoringTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace vkm::test
