// The site list after a download and the choice of a site: constants, the offered file
// name and whether "Ulož" is usable.
#include "DataFixture.h"
#include "data/FileNames.h"

namespace vkm {
namespace {

sim::LoggerConfig Logger(int channels) {
    sim::LoggerConfig config;
    config.channels = channels;
    config.readings = std::vector<std::uint16_t>(static_cast<std::size_t>(2 * channels), 800);
    return config;
}

class SiteChoiceTest : public test::DataFixture {
  protected:
    // Downloads with the given register and format.
    TForm1& Downloaded(const std::vector<test::RegisterRecord>& sites, int channels = 2,
                       bool dbf = false) {
        WriteRegister(sites);
        TForm1& window = Start(Logger(channels), dbf);
        QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
        EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
        return window;
    }
};

TEST_F(SiteChoiceTest, EntriesFollowTheRegisterAndAChoiceReadsItsOwnRecord) {
    TForm1& window = Downloaded({{"A1", "první", "1", "0", "10", "0", "10"},
                                 {"  B2 ", " druhá  ", "245,50", "12.5", "100", "-3,5", "40"},
                                 {"C3", "", "3", "0", "30", "0", "30"}});
    ASSERT_EQ(window.ListBox1->count(), 3);
    EXPECT_EQ(window.ListBox1->item(0)->text(), QStringLiteral("A1 - první"));
    EXPECT_EQ(window.ListBox1->item(1)->text(), QStringLiteral("B2 - druhá"));
    EXPECT_EQ(window.ListBox1->item(2)->text(), QStringLiteral("C3 - "));

    ClickSite(1);

    const Conversion& conversion = program.conversion;
    EXPECT_DOUBLE_EQ(conversion.ChannelOffset[1], 233.0);  // 245,50 - 12.5
    EXPECT_DOUBLE_EQ(conversion.ChannelGain[1], 100.0);
    EXPECT_DOUBLE_EQ(conversion.Convert(1, 800), 241.0);
    EXPECT_DOUBLE_EQ(conversion.ChannelOffset[2], -3.5);
    EXPECT_DOUBLE_EQ(conversion.ChannelGain[2], 40.0);
    EXPECT_EQ(program.download.SuggestedFileName, QStringLiteral("B2"));
    EXPECT_TRUE(window.UloBtn->isEnabled());
    EXPECT_TRUE(window.UloBtn->isDefault());
}

TEST_F(SiteChoiceTest, UlozIsUsableOnlyWhenTheGainsInUseAreNotZero) {
    const struct {
        int channels;
        const char* gain1;
        const char* gain2;
        bool usable;
    } cases[] = {
        {2, "100", "40", true},  {2, "0", "40", false},
        {2, "", "40", false},    {2, "abc", "40", false},  // not a number: 0
        {2, "100", "0", false},  {1, "100", "0", true},    // channel 2 not in use
        {1, "0,0", "40", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, 1M '" + c.gain1 + "', T10 '" +
                     c.gain2 + "'");
        TForm1& window = Downloaded({{"OK", "usable", "1", "0", "10", "0", "10"},
                                     {"X", "case", "1", "0", c.gain1, "0", c.gain2}},
                                    c.channels);
        ClickSite(0);
        ASSERT_TRUE(window.UloBtn->isDefault());

        ClickSite(1);

        EXPECT_EQ(window.UloBtn->isEnabled(), c.usable);  // in the ODB format too
        EXPECT_EQ(window.UloBtn->isDefault(), c.usable);
    }
}

// The default button answers Enter: a site picked in the list is saved with one key.
TEST_F(SiteChoiceTest, EnterAfterAUsableChoiceSaves) {
    TForm1& window = Downloaded(
        {{"OK", "usable", "1", "0", "10", "0", "10"}, {"X", "no gain", "1", "0", "0", "0", "10"}},
        2, true);
    // Another window of the program, with a default button of its own.
    QWidget other(&window, Qt::Dialog);
    QPushButton otherDefault(QStringLiteral("OK"), &other);
    otherDefault.setDefault(true);
    other.show();
    int otherClicks = 0;
    QObject::connect(&otherDefault, &QPushButton::clicked, [&] { ++otherClicks; });

    ClickSite(1);
    QTest::keyClick(window.ListBox1, Qt::Key_Return);
    EXPECT_TRUE(messages.saveRequests.empty());  // not usable: no default button
    EXPECT_EQ(otherClicks, 0);

    ClickSite(0);
    QTest::keyClick(window.ListBox1, Qt::Key_Return);
    ASSERT_EQ(messages.saveRequests.size(), 1u);
    EXPECT_EQ(messages.saveRequests[0].suggestedName, QStringLiteral("OK.dbf"));

    // A focused button takes Enter for itself, as it does in every window.
    window.PrenosButon->setFocus();
    QTest::keyClick(window.PrenosButon, Qt::Key_Return);
    EXPECT_EQ(messages.saveRequests.size(), 1u);
}

// The user fixes a zero gain in the register window and clicks the same site again.
TEST_F(SiteChoiceTest, ClickingTheSelectedSiteAgainReadsItAgain) {
    TForm1& window = Downloaded({{"A1", "zero gain", "1", "0", "0", "0", "10"}});
    ClickSite(0);
    EXPECT_FALSE(window.UloBtn->isEnabled());

    WriteRegister({{"A1", "fixed", "1", "0", "50", "0", "10"}});
    ClickSite(0);

    EXPECT_DOUBLE_EQ(program.conversion.ChannelGain[1], 50.0);
    EXPECT_TRUE(window.UloBtn->isEnabled());
    EXPECT_TRUE(messages.infos.isEmpty());
}

TEST_F(SiteChoiceTest, DbfNeedsAFreshChoiceAfterTheFormatIsPicked) {
    TForm1& window = Downloaded({{"A1", "first", "1", "0", "10", "0", "10"}}, 2, true);
    EXPECT_FALSE(window.UloBtn->isEnabled());  // DBF chosen, no site yet

    ClickSite(0);
    EXPECT_TRUE(window.UloBtn->isEnabled());

    window.RB2->click();
    window.RB1->click();
    EXPECT_FALSE(window.UloBtn->isEnabled());
    EXPECT_TRUE(window.ListBox1->selectedItems().isEmpty());

    // A double click on the empty part of the list chooses nothing.
    QTest::mouseDClick(window.ListBox1->viewport(), Qt::LeftButton, {},
                       QPoint(5, window.ListBox1->viewport()->height() - 3));
    EXPECT_FALSE(window.UloBtn->isEnabled());
}

TEST_F(SiteChoiceTest, MissingRegisterIsReportedAndChangesNothingElse) {
    TForm1& window = Downloaded({{"A1", "first", "1", "0", "10", "0", "10"}});
    ClickSite(0);
    window.UloBtn->setEnabled(false);
    QFile::remove(PathOf(QStringLiteral("VKM.DBF")));
    window.ListBox1->clearSelection();

    ClickSite(0);
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Nanalezen soubor VKM.DBF")});
    EXPECT_FALSE(window.UloBtn->isEnabled());

    messages.infos.clear();
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Nanalezen soubor VKM.DBF")});
    EXPECT_EQ(window.ListBox1->count(), 1);     // the former entries
    EXPECT_TRUE(window.ListBox1->isEnabled());  // the download counts all the same
}

TEST_F(SiteChoiceTest, OfferedFileNameIsTheSiteNameMadeSafe) {
    TForm1& window = Downloaded({{"../Brno", "up and away", "1", "0", "10", "0", "10"}});
    ClickSite(0);
    EXPECT_EQ(program.download.SuggestedFileName, QStringLiteral("_Brno"));

    QTest::mouseClick(window.UloBtn, Qt::LeftButton);  // the dialog is cancelled
    ASSERT_EQ(messages.saveRequests.size(), 1u);
    EXPECT_EQ(messages.saveRequests[0].suggestedName, QStringLiteral("_Brno.odb"));
}

TEST(CleanFileName, KeepsNamesInTheChosenFolder) {
    const struct {
        const char* name;
        const char* clean;
    } cases[] = {
        {"ZDAR", "ZDAR"},
        {"Žďár n.", "Žďár n"},
        {"A/B\\C", "A_B_C"},
        {"../x", "_x"},
        {"..", ""},
        {" . ", ""},
        {"a:b*c?", "a_b_c_"},
        {"<x>|\"y\"", "_x___y_"},
        {"tab\there", "tab_here"},
        {"con", "con_"},
        {"COM1.x", "COM1_.x"},
        {"CONTE", "CONTE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.clean)) << c.name;
    }
}

}  // namespace
}  // namespace vkm
