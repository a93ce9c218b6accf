// "Soubor → Přiřadit k lokalitě": the data downloaded now linked in the history to the site
// chosen in the list, without saving a file; once per site, and to another site only when
// the user agrees, as "Ulož" links them.
#include <QDir>
#include <QStatusBar>

#include "data/DataFixture.h"
#include "history/HistoryForm.h"
#include "sim/LoggerConfig.h"

namespace vkm {
namespace {

class SiteAssignmentTest : public test::DataFixture {
  protected:
    SiteAssignmentTest() {
        WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "-3,5", "40"},
                       {"Č.Bud'j", "Č. Budějovice; jez", "380", "2", "50", "0", "25"},
                       {"NULA", "bez konstant", "100", "0", "0", "0", "0"}});
    }

    // Six 10-minute records of two channels, downloaded.
    TForm1& Download() {
        sim::LoggerConfig config;
        config.channels = 2;
        for (std::uint16_t r = 0; r < 6; ++r) config.readings.insert(config.readings.end(), {r, r});
        TForm1& window = Start(config);
        QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
        return window;
    }

    // Opens "Soubor" as the user does and picks the item when it can be picked; the status
    // line once the history has done it.
    QString Assign() {
        emit form->Soubor1->aboutToShow();
        form->PriraditKLokalite1->trigger();
        SettleHistory();
        return form->statusBar()->currentMessage();
    }

    // The history the program uses, through a connection of the test's own.
    std::unique_ptr<HistoryStore> History() {
        SettleHistory();
        return std::make_unique<HistoryStore>(
            *program.history.TargetOf(program.history.Location).target);
    }

    // "OBJEKT (n stažení, m záznamů)" of the open "Historie", one per site.
    QStringList HistorySites() {
        SettleHistory();
        auto* history = form->findChild<HistoryForm*>();
        if (!history) return {};
        QStringList sites;
        for (int row = 0; row < history->SiteList->count(); ++row)
            sites << history->SiteList->item(row)->text();
        sites.sort();
        return sites;
    }
};

TEST_F(SiteAssignmentTest, LinksWithoutSavingOnceAndMovesToAnotherSiteOnlyWhenConfirmed) {
    TForm1& window = Download();
    window.Historie1->trigger();
    // The download is in the history, linked to no site yet.
    ASSERT_EQ(HistorySites(), QStringList{"Nepřiřazená stažení (1)"});

    ClickSite(0);
    EXPECT_EQ(Assign(), QStringLiteral("Data jsou v historii přiřazena k lokalitě ZDAR."));
    EXPECT_EQ(HistorySites(), QStringList{"ZDAR (1 stažení, 6 záznamů)"});
    EXPECT_TRUE(messages.saveRequests.empty());
    // The register alone: no table, text or ODB file was written.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.dbf", "*.odb", "*.csv"}, QDir::Files),
              QStringList{"VKM.DBF"});
    EXPECT_TRUE(window.UloBtn->isEnabled());

    EXPECT_EQ(Assign(), QStringLiteral("Data už jsou v historii přiřazena k lokalitě ZDAR."));
    EXPECT_EQ(messages.confirms, QStringList());

    ClickSite(1);
    const QString question = QStringLiteral(
        "Data jsou v historii přiřazena k lokalitě ZDAR. Přiřadit je místo toho k lokalitě "
        "Č.Bud'j?");
    messages.confirmAnswers = {false};
    EXPECT_EQ(Assign(), QStringLiteral("Data zůstávají v historii přiřazena k lokalitě ZDAR."));
    EXPECT_EQ(HistorySites(), QStringList{"ZDAR (1 stažení, 6 záznamů)"});
    messages.confirmAnswers = {true};
    EXPECT_EQ(Assign(), QStringLiteral("Data jsou v historii přiřazena k lokalitě Č.Bud'j."));
    EXPECT_EQ(messages.confirms, QStringList({question, question}));
    EXPECT_EQ(HistorySites(),
              QStringList({"ZDAR (0 stažení, 0 záznamů)", "Č.Bud'j (1 stažení, 6 záznamů)"}));
    EXPECT_EQ(messages.infos, QStringList());
}

// The register's constants changed since the link: asked first, the link takes the new ones.
TEST_F(SiteAssignmentTest, NewConstantsOfTheSameSiteAskBeforeReplacingTheOld) {
    Download();
    ClickSite(0);
    Assign();
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "200", "-3,5", "40"}});
    ClickSite(0);
    messages.confirmAnswers = {true};
    EXPECT_EQ(Assign(), QStringLiteral("Data jsou v historii přiřazena k lokalitě ZDAR."));
    EXPECT_EQ(messages.confirms,
              QStringList{"Data jsou v historii přiřazena k lokalitě ZDAR s jinými konstantami. "
                          "Přiřadit je k ní znovu s nynějšími konstantami?"});
    const auto link = History()->LinkOf(1);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->constants.ChannelGain[1], 200.0);
    EXPECT_EQ(link->constants.ChannelOffset[1], 233.0);
}

// One path for both: "Ulož" with another site chosen asks the same question.
TEST_F(SiteAssignmentTest, SavingForAnotherSiteAsksBeforeMovingTheLink) {
    TForm1& window = Download();
    ClickSite(0);
    Assign();
    ClickSite(1);
    messages.saveAnswers.push_back(PathOf(QStringLiteral("cb.odb")));
    messages.confirmAnswers = {false};
    QTest::mouseClick(window.UloBtn, Qt::LeftButton);
    SettleHistory();

    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("cb.odb"))));
    EXPECT_EQ(messages.confirms.size(), 1);
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Data zůstávají v historii přiřazena k lokalitě ZDAR."));
    const auto sites = History()->Sites();
    ASSERT_TRUE(sites);
    for (const SiteSummary& site : *sites)
        EXPECT_EQ(site.downloads, site.objekt == u"ZDAR" ? 1 : 0) << site.objekt.toStdString();
}

TEST_F(SiteAssignmentTest, TheItemIsUsableOnlyWithDataAndAUsableSiteAndSaysWhyNot) {
    const auto blocked = [this] {
        emit form->Soubor1->aboutToShow();
        return form->PriraditKLokalite1->isEnabled() ? QString()
                                                     : form->PriraditKLokalite1->toolTip();
    };
    Start({});
    EXPECT_EQ(blocked(),
              QStringLiteral("Nejsou načtena žádná data: stáhněte je nebo otevřete soubor ODB."));
    Download();
    EXPECT_EQ(blocked(), QStringLiteral("Vyberte lokalitu v seznamu."));
    ClickSite(2);
    EXPECT_EQ(blocked(), QStringLiteral("Konstanty vybrané lokality nelze použít: zesílení je 0."));
    ClickSite(0);
    EXPECT_EQ(blocked(), QString());

    // Picked while it cannot be used (as by a key while the menu is closed): the reason in a box.
    ClickSite(2);
    form->PriraditKLokalite1Click();
    EXPECT_EQ(messages.infos,
              QStringList{"Konstanty vybrané lokality nelze použít: zesílení je 0."});
    EXPECT_EQ(History()->Sites()->size(), 0u);
}

TEST_F(SiteAssignmentTest, DataOutsideAHistoryThatCannotBeOpenedCannotBeLinked) {
    QFile setting(PathOf(QStringLiteral("VKMHistorie.set")));
    ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
    setting.write("postgresql://technik@/vkm?host=/neni/takovy/server\r\n");
    setting.close();
    Download();
    SettleHistory();
    ClickSite(0);
    emit form->Soubor1->aboutToShow();
    EXPECT_FALSE(form->PriraditKLokalite1->isEnabled());
    EXPECT_EQ(form->PriraditKLokalite1->toolTip(),
              QStringLiteral("Načtená data nejsou v historii."));
}

}  // namespace
}  // namespace vkm
