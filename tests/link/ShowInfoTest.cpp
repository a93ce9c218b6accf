/*
 * Runs ShowInfo against a simulated logger and checks what reaches the user and the device: the
 * four panel lines, the messages, the faults in the answers and the bytes the logger received. A
 * test describes the logger in a LoggerConfig and hands it to Run, which leaves the results in the
 * fixture's members. The StatusLines tests at the end need no logger and call the functions that
 * build the lines directly.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include "LinkFixture.h"
#include "app/Program.h"
#include "link/ShowInfo.h"
#include "support/CountingPump.h"
#include "support/ReceivedBytes.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPanel.h"

namespace vkm::test {
namespace {

class ShowInfoTest : public ::testing::Test {
  protected:
    // The simulator comes first, because its port path is known once it exists, and the path has
    // to be in the settings before ShowInfo runs. The fixture opens no link itself.
    void Run(sim::LoggerConfig config) {
        logger = std::make_unique<sim::SimulatedLogger>(std::move(config));
        program.settings.PortName = QString::fromStdString(logger->PortPath());
        answers = ShowInfo(program.logger, panel, pump);
    }

    RecordingMessages messages;
    Program program{messages, kFastTimeScale};
    RecordingPanel panel;
    CountingPump pump;
    InfoAnswers answers;
    std::unique_ptr<sim::SimulatedLogger> logger;
};

// With marker 'I' the stored count 0x0010 is 16 and is not halved; shared between two channels it
// gives 8. The exact list of received bytes also fixes the order of the four commands and that no
// other is sent.
TEST_F(ShowInfoTest, FillsTheFourLines) {
    sim::LoggerConfig config;
    config.type = 1;
    config.channels = 2;
    config.countMarker = 'I';
    config.countOverride = 0x0010;
    config.intervalCode = 0xB5;
    config.battery = {0xE3, 0x04};  // 1251 × 2.89 mV = 3.615 V
    Run(config);
    EXPECT_EQ(panel.lines, QStringList({
                               QStringLiteral(" Počet kanálů     : 2"),
                               QStringLiteral(" Počet odměrů     : 8"),
                               QStringLiteral(" Interval měření  : 10 min"),
                               QStringLiteral(" Napětí baterie   : 3.62 V"),
                           }));
    EXPECT_EQ(logger->Received(), (sim::Bytes{'@', 'H', 0x96, 'I'}));
    EXPECT_TRUE(messages.infos.isEmpty());
    EXPECT_EQ(program.status.LoggerType, 1);
}

// Marker 'H' halves the count and drops the remainder: 3 gives 1, and one channel leaves it at 1.
TEST_F(ShowInfoTest, ReadingCountIsPerChannel) {
    sim::LoggerConfig config;
    config.channels = 1;
    config.countMarker = 'H';
    config.countOverride = 0x0003;
    Run(config);
    EXPECT_EQ(panel.lines[1], QStringLiteral(" Počet odměrů     : 1"));
}

// An interval code outside the table is no hour: the interval stays unknown and Info
// says the answer was not understood.
TEST_F(ShowInfoTest, UnknownIntervalShowsThePrefixAloneAndIsNoWholeAnswer) {
    sim::LoggerConfig config;
    config.intervalCode = 0xB8;
    Run(config);
    EXPECT_EQ(panel.lines[2], QStringLiteral(" Interval měření  : "));
    EXPECT_EQ(program.status.IntervalSeconds, 0);
    // IntervalAnswer alone counts an unknown code as a whole answer, since the byte did arrive; it
    // is the summary for Info that turns it into a fault.
    EXPECT_FALSE(answers.Whole());
    EXPECT_EQ(answers.faults,
              QStringList{QStringLiteral("VKM udal interval měření, který program nezná")});
}

TEST_F(ShowInfoTest, SilentLoggerSaysNoConnectionAndAsksNothingMore) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    Run(config);
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Není spojení s VKM")});
    EXPECT_EQ(ReceivedOnceThere(*logger, 1), sim::Bytes{'@'});
    // The panel has been cleared once and its four lines are still empty: without a channel answer
    // no line is written.
    EXPECT_EQ(panel.lines, QStringList(4));
    EXPECT_EQ(panel.clears, 1);
}

TEST_F(ShowInfoTest, LoggerAnsweringOnlyChannelsShowsZeros) {
    sim::LoggerConfig config;
    // The one byte that gets through is the answer to '@'. The later questions run into silence,
    // yet their lines are written with zeros, or with the prefix alone for the interval.
    config.faults.silentAfterBytes = 1;
    Run(config);
    EXPECT_EQ(panel.lines, QStringList({
                               QStringLiteral(" Počet kanálů     : 2"),
                               QStringLiteral(" Počet odměrů     : 0"),
                               QStringLiteral(" Interval měření  : "),
                               QStringLiteral(" Napětí baterie   : 0.00 V"),
                           }));
}

// One count is 0.00289 V, so 1500 gives 4.335 V, which must show as 4.34. Such a half has no exact
// binary form, and rounding it as a double could give 4.33. Czech writes a decimal comma, so a
// line formatted by the default locale would fail here.
TEST(StatusLines, BatteryInHundredthsWithExactHalvesRoundedUpAndAPointWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const struct {
        int count;
        const char* volts;
    } cases[] = {
        {4095, "11.83"},                  // 11.83455 V
        {0, "0.00"},     {1500, "4.34"},  // exactly 4.335 V
        {500, "1.45"},                    // exactly 1.445 V
        {1246, "3.60"},                   // 3.60094 V
        {1249, "3.61"},                   // 3.60961 V: one digit before the point
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryLine(c.count),
                  QStringLiteral(" Napětí baterie   : %1 V").arg(QLatin1String(c.volts)))
            << "count " << c.count;
    }
    // The default locale holds for the whole process and would carry over into later tests. The
    // checks above are EXPECT, which do not leave the function, so a failed case still gets here.
    QLocale::setDefault(saved);
}

// With the colon at index 18 and a space after it, the values of all four lines start in the same
// column, 20.
TEST(StatusLines, PrefixesAreTwentyCharacters) {
    for (const QString& line :
         {ChannelCountLine(0), ReadingCountLine(0), IntervalLine(0), BatteryLine(0)}) {
        EXPECT_EQ(line.indexOf(u':'), 18) << line.toStdString();
    }
}

}  // namespace
}  // namespace vkm::test
