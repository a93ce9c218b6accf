// The technician's road through the main window: download from the simulated logger,
// pick a site, save a DBF table and an ODB file.
#include "DataFixture.h"
#include "sim/LoggerConfig.h"

namespace vkm {
namespace {

// Goes through the window as a user does and then checks the finished files: tables through a
// separate DBF reader, the ODB file byte by byte. An error in reading the register, converting or
// writing therefore shows up in the result.
class EndToEndTest : public test::DataFixture {};

TEST_F(EndToEndTest, DownloadPickASiteAndSaveBothFormats) {
    // The second site mixes decimal comma and point, "245,50" beside "12.5", and both must be read
    // as numbers for the converted values below to come out.
    WriteRegister({{"BRNO", "Svratka, Pisárky", "200", "0", "50", "1", "20"},
                   {"ZDAR", "Žďár n. S. – jez", "245,50", "12.5", "100", "-3,5", "40"}});
    sim::LoggerConfig config;
    config.channels = 2;
    config.intervalCode = 0xB5;  // 600 s
    // The channels alternate, oldest record first: 800 and 1000 are one record. Channel 1 gives
    // 233 + 8 = 241.0 and channel 2 gives -3.5 + 25 = 21.5.
    config.readings = {800, 1000, 1600, 60, 4095, 0};
    TForm1& window = Start(config, /*dbfFormat=*/true);

    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    ASSERT_EQ(window.ListBox1->count(), 2);
    EXPECT_FALSE(window.UloBtn->isEnabled());

    ClickSite(1);
    ASSERT_TRUE(window.UloBtn->isEnabled());
    const QString table = PathOf(QStringLiteral("Žďár.dbf"));
    messages.saveAnswers.push_back(table);
    QTest::mouseClick(window.UloBtn, Qt::LeftButton);

    // The suggestion comes from the site's code, though the test saves under another name.
    EXPECT_EQ(messages.saveRequests.back().suggestedName, QStringLiteral("ZDAR.dbf"));
    // 7 March 2024 09:05:17 with 600 s: the newest record at 09:00.
    // Channel 1: 245.5 - 12.5 + raw / 100; channel 2: -3.5 + raw / 40.
    EXPECT_EQ(test::ReadWithDbfread(table), QJsonDocument::fromJson(R"([
                  [["DATUM","D",8,0],["CAS","F",6,2],["DATA1","F",8,3],["DATA2","F",8,3]],
                  [["2024-03-07", 8.4, 241.0, 21.5],
                   ["2024-03-07", 8.5, 249.0, -2.0],
                   ["2024-03-07", 9.0, 273.95, -3.5]]])")
                                                .array());
    // After a save the choice of site and format is locked, which is why the second half begins
    // with another download.
    EXPECT_FALSE(window.UloBtn->isEnabled());
    EXPECT_FALSE(window.ListBox1->isEnabled());
    EXPECT_FALSE(window.RB1->isEnabled());
    EXPECT_FALSE(window.Gauge1->isVisible());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(" | ").toStdString();

    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    // Works only because the new download has unlocked the format buttons; click() on a disabled
    // one does nothing. No site is picked this time, as this format stores unconverted readings
    // and needs none.
    window.RB2->click();
    const QString odb = PathOf(QStringLiteral("data.odb"));
    messages.saveAnswers.push_back(odb);
    QTest::mouseClick(window.UloBtn, Qt::LeftButton);

    EXPECT_TRUE(messages.saveRequests.back().suggestedName.isEmpty());
    // Two bytes for each of the six readings after the header. The final reading, 0, is written as
    // two spaces, so trimming the line would lose it.
    EXPECT_EQ(test::FileBytes(odb), QByteArray("2 2024 3 7 9 0 600 \r\n"
                                               "\x40\x26"
                                               "\x88\x27"
                                               "\x60\x2C"
                                               "\x5C\x20"
                                               "\x9F\x3F"
                                               "  "
                                               "\r\n"));
}

// The README's demo: the simulated logger's four days on two channels and the demo register.
TEST_F(EndToEndTest, DemoLoggerAndDemoRegisterGiveFourDaysOfConvertedRecords) {
    // The register has to be in the folder before Start, and the copy fails if a file of that name
    // is already there.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(VKM_DEMO_DIR "/VKM.DBF"), PathOf(QStringLiteral("VKM.DBF"))));
    sim::LoggerConfig config = sim::DemoLogger();
    config.paced = false;
    TForm1& window = Start(config, /*dbfFormat=*/true);

    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    // 1200 readings on two channels are 600 records.
    ASSERT_EQ(program.download.Value().ReadingCount, 1200);
    ASSERT_EQ(window.ListBox1->count(), 5);
    EXPECT_EQ(window.ListBox1->item(3)->text(), QStringLiteral("Č.Buděj. - Č. Budějovice – Malše"));
    ClickSite(3);
    ASSERT_TRUE(window.UloBtn->isEnabled());
    messages.saveAnswers.push_back(PathOf(QStringLiteral("Č.Buděj.dbf")));
    QTest::mouseClick(window.UloBtn, Qt::LeftButton);
    EXPECT_EQ(messages.saveRequests.back().suggestedName, QStringLiteral("Č.Buděj.dbf"));

    // Element 0 of the reader's result describes the fields, element 1 holds the records.
    const QJsonArray records =
        test::ReadWithDbfread(PathOf(QStringLiteral("Č.Buděj.dbf")))[1].toArray();
    ASSERT_EQ(records.size(), 600);
    // The newest at 09:00 on 7 March 2024, the oldest 599 × 10 min before it.
    const QJsonArray oldest = records.first().toArray();
    const QJsonArray newest = records.last().toArray();
    EXPECT_EQ(oldest[0].toString(), QStringLiteral("2024-03-03"));
    // 599 steps of ten minutes are 4 days, 3 hours and 50 minutes, which leads from 09:00 on 7
    // March back to 05:10 on 3 March, written as 5.1.
    EXPECT_DOUBLE_EQ(oldest[1].toDouble(), 5.1);
    EXPECT_EQ(newest[0].toString(), QStringLiteral("2024-03-07"));
    EXPECT_DOUBLE_EQ(newest[1].toDouble(), 9.0);
    // mnm 381.2 - hl_zap 0.95 + raw / 1000; tepl -10 + raw / 100.
    EXPECT_NEAR(newest[2].toDouble(), 380.25 + sim::PatternReading(1198, 2) / 1000.0, 0.0005);
    // The last record is made of readings 1198 and 1199, counted from 0, the even one on channel
    // 1. The tolerance is half of the third decimal, the last one the table keeps.
    EXPECT_NEAR(newest[3].toDouble(), -10.0 + sim::PatternReading(1199, 2) / 100.0, 0.0005);
}

}  // namespace
}  // namespace vkm
