// Where the history lives, chosen in the program: the setting VKMHistorie.set, the dialog
// "Umístění historie" with its "Vyzkoušet", and the switch to the history chosen.
#include <QDir>
#include <QStatusBar>
#include <QTimer>

#include "data/DataFixture.h"
#include "history/HistoryForm.h"
#include "history/HistorySettingsForm.h"
#include "sim/LoggerConfig.h"
#include "support/WhenShown.h"
#include "tests/history/HistoryBackend.h"
#include "tests/history/SilentPeer.h"

namespace vkm::test {
namespace {

// The connection string of the test's server and database, without a password.
QString LocationOf(const HistoryTarget& target) {
    return QStringLiteral("postgresql:///%1?host=%2&user=%3")
        .arg(target.database, target.host, target.user);
}

// "Vyzkoušet": what the dialog says once the attempt beside it is over.
QString TriedResult(HistorySettingsForm& dialog) {
    dialog.TryButton->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.TryButton->isEnabled(); }, 60'000));
    return dialog.ResultLabel->text();
}

TEST(HistoryLocationTest, TheSettingHoldsTheLocationAsItsLineAndNothingForTheDefault) {
    QTemporaryDir folder;
    const QString programDir = folder.path() + u'/';
    const QString location = QStringLiteral("postgresql://technik@server/vkm?sslmode=require");
    ASSERT_EQ(WriteHistoryLocation(programDir, location), QString());
    EXPECT_EQ(FileBytes(programDir + QStringLiteral("VKMHistorie.set")),
              location.toUtf8() + "\r\n");
    EXPECT_EQ(ReadHistoryLocation(programDir), location);
    ASSERT_EQ(WriteHistoryLocation(programDir, {}), QString());
    EXPECT_EQ(FileBytes(programDir + QStringLiteral("VKMHistorie.set")), QByteArray());
    EXPECT_EQ(ReadHistoryLocation(programDir), QString());
}

TEST(HistorySettingsFormTest, ShowsWhereTheHistoryIsAndRefusesAServerWithAPassword) {
    QTemporaryDir folder;
    RecordingMessages messages;
    DownloadArchive archive{folder.filePath(QStringLiteral("archiv/"))};
    HistoryKeeper keeper(messages, archive);
    const QString file =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("historie.sqlite")));
    HistorySettingsForm dialog(keeper);

    EXPECT_EQ(dialog.CurrentLabel->text(), QStringLiteral("Historie je nyní: ") + file);
    EXPECT_EQ(dialog.LocalButton->text(), QStringLiteral("Místní soubor: ") + file);
    EXPECT_TRUE(dialog.LocalButton->isChecked());
    EXPECT_FALSE(dialog.ServerEdit->isEnabled());
    // The history is opened beside the dialog, which answers meanwhile.
    dialog.TryButton->click();
    EXPECT_EQ(dialog.ResultLabel->text(), QStringLiteral("Zkouším otevřít historii…"));
    EXPECT_FALSE(dialog.TryButton->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.TryButton->isEnabled(); }, 60'000));
    EXPECT_EQ(dialog.ResultLabel->text(),
              QStringLiteral("V pořádku: historii %1 lze otevřít.")
                  .arg(folder.filePath(QStringLiteral("historie.sqlite"))));

    dialog.ServerButton->click();
    ASSERT_TRUE(dialog.ServerEdit->isEnabled());
    const struct {
        const char* typed;
        const char* said;
    } refused[] = {
        {"", "Adresa serveru začíná postgresql://"},
        {"server/vkm", "Adresa serveru začíná postgresql://"},
        {"postgresql://technik:tajne@server/vkm",
         "heslo do adresy nepatří; zadejte je v ~/.pgpass, PGPASSWORD nebo souboru služby"},
        {"postgresql://server/vkm?password=tajne", "heslo do adresy nepatří"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        dialog.ServerEdit->setText(QString::fromUtf8(r.typed));
        for (QPushButton* button : {dialog.TryButton, dialog.SaveButton}) {
            dialog.ResultLabel->clear();
            button->click();
            EXPECT_TRUE(dialog.ResultLabel->text().contains(QString::fromUtf8(r.said)))
                << dialog.ResultLabel->text().toStdString();
            EXPECT_FALSE(dialog.ResultLabel->text().contains(QStringLiteral("tajne")));
        }
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(messages.infos, QStringList());

    // A file the setting names by hand stays the local choice.
    keeper.Location = folder.filePath(QStringLiteral("vlastni.sqlite"));
    HistorySettingsForm named(keeper);
    EXPECT_TRUE(named.LocalButton->text().endsWith(QStringLiteral("vlastni.sqlite")));
    EXPECT_EQ(named.Location(), keeper.Location);
}

TEST(HistorySettingsFormTest, AServerThatNeverAnswersIsToldWhileTheDialogStaysInUse) {
    const SilentPeer silent;
    QTemporaryDir folder;
    RecordingMessages messages;
    DownloadArchive archive{folder.filePath(QStringLiteral("archiv/"))};
    HistoryKeeper keeper(messages, archive);
    HistorySettingsForm dialog(keeper);
    dialog.ServerButton->click();
    dialog.ServerEdit->setText(
        QStringLiteral("postgresql://technik@127.0.0.1:%1/vkm?connect_timeout=2")
            .arg(silent.Port()));
    dialog.TryButton->click();
    // Meanwhile the dialog takes the user's choices.
    dialog.LocalButton->click();
    EXPECT_FALSE(dialog.ServerEdit->isEnabled());
    bool handledWhileTrying = false;
    QTimer::singleShot(0, [&] { handledWhileTrying = !dialog.TryButton->isEnabled(); });
    const QString said = TriedResult(dialog);
    EXPECT_TRUE(handledWhileTrying);
    EXPECT_TRUE(said.contains(u"nelze otevřít") && said.contains(u"timeout")) << said.toStdString();
}

// The main window with a PostgreSQL server beside it: the dialog's "Vyzkoušet", and its
// "Ulož" writing the setting and switching the program, the loaded data and an open
// "Historie" to the server and back to the local file.
class HistorySwitchTest : public DataFixture {
  protected:
    void SetUp() override {
        const auto server = TestServer();
        if (!server) GTEST_SKIP() << "no PostgreSQL server (run under with-postgres.sh)";
        server_ = *server;
    }

    QString NewServerLocation() {
        HistoryTarget database = server_;
        database.database = NewTestDatabase(server_);
        return LocationOf(database);
    }

    // "Nastavení → Historie…", where `act` works the dialog and ends it.
    void ChooseLocation(const std::function<void(HistorySettingsForm&)>& act) {
        WhenShown<HistorySettingsForm>(act);
        form->NastaveniHistorie1->trigger();
    }

    QStringList HistorySites() {
        SettleHistory();
        auto* history = form->findChild<HistoryForm*>();
        QStringList sites;
        for (int row = 0; history && row < history->SiteList->count(); ++row)
            sites << history->SiteList->item(row)->text();
        return sites;
    }

    HistoryTarget server_;
};

TEST_F(HistorySwitchTest, TryingSaysWhetherTheServerAnswersAndChangesNothing) {
    Start({});
    HistoryTarget missing = server_;
    missing.database = QStringLiteral("neni_takova");
    QStringList said;
    for (const QString& location : {NewServerLocation(), LocationOf(missing)}) {
        ChooseLocation([&](HistorySettingsForm& dialog) {
            dialog.ServerButton->click();
            dialog.ServerEdit->setText(location);
            said << TriedResult(dialog);
            dialog.CancelButton->click();
        });
    }
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].startsWith(u"V pořádku: historii postgresql://")) << said[0].toStdString();
    EXPECT_TRUE(said[1].contains(u"nelze otevřít")) << said[1].toStdString();
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("VKMHistorie.set"))));
    EXPECT_EQ(program.history.Location, QString());
}

TEST_F(HistorySwitchTest, SavingSwitchesTheProgramAndAnOpenHistoryToTheNewOne) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"}});
    sim::LoggerConfig config;
    config.readings = {1, 1, 2, 2, 3, 3};
    TForm1& window = Start(config);
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    ClickSite(0);
    emit window.Soubor1->aboutToShow();
    window.PriraditKLokalite1->trigger();
    window.Historie1->trigger();
    const QStringList linked = {QStringLiteral("ZDAR (1 stažení, 3 záznamů)")};
    ASSERT_EQ(HistorySites(), linked);

    QStringList statusLines;
    QObject::connect(window.statusBar(), &QStatusBar::messageChanged, form.get(),
                     [&](const QString& text) { statusLines << text; });
    const QString server = NewServerLocation();
    ChooseLocation([&](HistorySettingsForm& dialog) {
        dialog.ServerButton->click();
        dialog.ServerEdit->setText(server);
        dialog.SaveButton->click();
    });
    EXPECT_EQ(FileBytes(PathOf(QStringLiteral("VKMHistorie.set"))), server.toUtf8() + "\r\n");
    EXPECT_EQ(program.history.Location, server);
    // The server gets the loaded data and their link from the archive and its journal, in
    // the background; the status line names it once it answers.
    EXPECT_EQ(HistorySites(), linked);
    EXPECT_EQ(statusLines.filter(QStringLiteral("Historie je nyní: postgresql://")).size(), 1)
        << statusLines.join(u'\n').toStdString();
    emit window.Soubor1->aboutToShow();
    // The constants come back from the server as they went in: the same link again is no
    // other link.
    window.PriraditKLokalite1->trigger();
    SettleHistory();
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Data už jsou v historii přiřazena k lokalitě ZDAR."));

    ChooseLocation([](HistorySettingsForm& dialog) {
        dialog.LocalButton->click();
        dialog.SaveButton->click();
    });
    EXPECT_EQ(FileBytes(PathOf(QStringLiteral("VKMHistorie.set"))), QByteArray());
    EXPECT_EQ(program.history.TargetOf(program.history.Location).target->sqlitePath,
              PathOf(QStringLiteral("historie.sqlite")));
    EXPECT_EQ(HistorySites(), linked);
    EXPECT_EQ(messages.confirms, QStringList());
    EXPECT_EQ(messages.infos, QStringList());
}

}  // namespace
}  // namespace vkm::test
