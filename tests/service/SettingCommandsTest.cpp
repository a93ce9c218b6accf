/*
 * Runs setting commands and the erase against the simulated logger and compares the exact bytes,
 * the panel lines and the messages. A setting command first sends '@' and, outside service mode,
 * 'H' for the stored count; only if the answers allow it do the phase, where one is needed, and
 * the command byte follow. The erase asks the user instead of the logger. Both end with the
 * queries that refresh the panel, as long as the logger answers.
 */
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/SettingCommands.h"
#include "support/ReceivedBytes.h"

namespace vkm::test {
namespace {

class SettingCommandsTest : public ServiceFixture {
  protected:
    // Fixes the program's clock. It has to come after StartLogger, which creates a new Program and
    // with it a new clock.
    void At(QTime localTime) {
        program->now = [localTime] { return QDateTime(QDate(2026, 3, 14), localTime); };
    }
};

// A type-2 logger gets the seconds since the last multiple of the interval, then the command.
TEST_F(SettingCommandsTest, IntervalPhaseTravelsAheadOfTheCommand) {
    // 12:34:56 is 296 s after 12:30:00, the last multiple of ten minutes, and 7:59:59 is 3599 s
    // after 7:00:00. 12:40:00 is itself a multiple, so the phase is 0 but its three bytes are
    // still sent.
    const struct {
        QTime time;
        std::uint8_t command;
        sim::Bytes parameter;
        int phase;
        const char* intervalLine;
    } cases[] = {
        {QTime(12, 34, 56), setting::kInterval10m, {0xB8, 0xC2, 0xD1}, 296, "10 min"},
        {QTime(7, 59, 59), setting::kInterval60m, {0xBF, 0xC0, 0xDE}, 3599, "60 min"},
        {QTime(12, 40, 0), setting::kInterval10m, {0xB0, 0xC0, 0xD0}, 0, "10 min"},
        {QTime(23, 0, 25), setting::kInterval10s, {0xB5, 0xC0, 0xD0}, 5, "10 sec"},
    };
    for (const auto& c : cases) {
        sim::LoggerConfig config;
        config.intervalCode = 0xB2;
        StartLogger(config);
        At(c.time);
        SendSettingCommand(program->logger, panel, pump, c.command);
        EXPECT_EQ(logger->Received(),
                  (sim::Bytes{'@', 'H'} + c.parameter + sim::Bytes{c.command} + kInfoQueries))
            << c.intervalLine;
        EXPECT_EQ(logger->Snapshot().intervalPhase, c.phase);
        EXPECT_EQ(panel.lines[2], QStringLiteral(" Interval měření  : ") + c.intervalLine);
        EXPECT_TRUE(messages.infos.isEmpty());
    }
}

TEST(IntervalLength, FollowsTheCommandByte) {
    const int expected[] = {10, 30, 60, 120, 300, 600, 1800, 3600};
    for (std::uint8_t command = setting::kInterval10s; command <= setting::kInterval60m;
         ++command) {
        // The offset from the 10 s command is the index into the table, so the eight interval
        // commands must be consecutive bytes in order of length.
        EXPECT_EQ(IntervalLength(command), expected[command - setting::kInterval10s]);
    }
    EXPECT_EQ(IntervalLength(setting::kOneChannel), std::nullopt);
    // 0x70 directly follows the 60 min command 0x6F, so the range has to end exactly there.
    EXPECT_EQ(IntervalLength(0x70), std::nullopt);
}

TEST_F(SettingCommandsTest, Type1GetsTheCommandByteAlone) {
    sim::LoggerConfig config;
    config.type = 1;
    StartLogger(config);
    // At this time the phase of a 30 min interval would be 296 s, so its absence below is due to
    // the type and not to a zero.
    At(QTime(12, 34, 56));
    SendSettingCommand(program->logger, panel, pump, setting::kInterval30m);
    EXPECT_EQ(logger->Received(), (sim::Bytes{'@', 'H', 0x6E} + kInfoQueries));
    EXPECT_EQ(panel.lines[2], QStringLiteral(" Interval měření  : 30 min"));
}

TEST_F(SettingCommandsTest, ChannelCommandOfType2CarriesNoPhase) {
    StartLogger();
    SendSettingCommand(program->logger, panel, pump, setting::kOneChannel);
    EXPECT_EQ(logger->Received(), (sim::Bytes{'@', 'H', 'X'} + kInfoQueries));
    EXPECT_EQ(logger->Snapshot().channels, 1);
    EXPECT_EQ(panel.lines[0], QStringLiteral(" Počet kanálů     : 1"));
}

// A logger holding data, or one whose stored count came cut short (it may hold data).
TEST_F(SettingCommandsTest, LoggerNotKnownEmptyStopsTheCommandOutsideServiceMode) {
    const struct {
        int stored;
        std::optional<std::size_t> cutAnswersAfter;
    } cases[] = {{5, std::nullopt}, {600, 2}, {0, 2}};
    // The first case has a complete count of 5. In the other two the answer breaks off after two
    // bytes, and even the empty logger is refused because a short count proves nothing.
    for (const auto& c : cases) {
        sim::LoggerConfig config;
        config.readings.assign(std::size_t(c.stored), 100);
        config.faults.cutAnswersAfter = c.cutAnswersAfter;
        StartLogger(config, kFastTimeScale);
        // The messages and the panel belong to the fixture and outlive each StartLogger, so they
        // are reset for every case.
        messages.infos.clear();
        panel.clears = 0;
        SendSettingCommand(program->logger, panel, pump, setting::kInterval10m);
        EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Paměť dat není prázdná!")})
            << c.stored << " stored";
        // Neither phase nor command was sent, but the panel is still refreshed.
        EXPECT_EQ(logger->Received(), (sim::Bytes{'@', 'H'} + kInfoQueries)) << c.stored;
        EXPECT_EQ(panel.clears, 1);
    }
}

TEST_F(SettingCommandsTest, ServiceModeSkipsTheStoredCount) {
    sim::LoggerConfig config;
    config.readings.assign(5, 100);
    StartLogger(config);
    program->settings.ServiceMode = true;
    At(QTime(12, 40, 0));
    SendSettingCommand(program->logger, panel, pump, setting::kTwoChannels);
    // Without 'H' the five stored readings go unnoticed and do not hold the command back. A
    // channel command has no phase in this mode either.
    EXPECT_EQ(logger->Received(), (sim::Bytes{'@', 'Y'} + kInfoQueries));
    EXPECT_TRUE(messages.infos.isEmpty());
}

TEST_F(SettingCommandsTest, SilentLoggerGetsNothingMore) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    StartLogger(config, kFastTimeScale);
    SendSettingCommand(program->logger, panel, pump, setting::kInterval10m);
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Není spojení s VKM")});
    EXPECT_EQ(ReceivedOnceThere(*logger, 1), sim::Bytes{'@'});
    // The panel is not cleared, so a lost connection leaves the last known values on it.
    EXPECT_EQ(panel.clears, 0);
}

TEST_F(SettingCommandsTest, EraseSendsOnlyWhenConfirmed) {
    // A refusal still refreshes the panel, and on a silent logger that ends at '@' with one
    // message. After a yes 0xAC goes out before anything shows whether the logger listens, so the
    // silent case has it in front of '@'.
    const struct {
        bool confirmed;
        bool silent;
        sim::Bytes sent;
        QStringList infos;
    } cases[] = {
        {false, false, kInfoQueries, {}},
        {false, true, {'@'}, {QStringLiteral("Není spojení s VKM")}},
        {true, true, sim::Bytes{0xAC, '@'}, {QStringLiteral("Není spojení s VKM")}},
        {true, false, sim::Bytes{0xAC} + kInfoQueries, {}},
    };
    for (const auto& c : cases) {
        sim::LoggerConfig config;
        config.readings.assign(6, 100);
        config.faults.silent = c.silent;
        StartLogger(config, kFastTimeScale);
        messages = RecordingMessages();
        messages.confirmAnswers = {c.confirmed};
        EraseLoggerMemory(program->logger, program->archive, panel, pump);
        EXPECT_EQ(messages.confirms,
                  QStringList{QStringLiteral("Skutečně chcete vymazat data v VKM ?")});
        EXPECT_EQ(ReceivedOnceThere(*logger, c.sent.size()), c.sent) << c.confirmed << c.silent;
        EXPECT_EQ(messages.infos, c.infos) << c.confirmed << c.silent;
        // The readings are gone only if the user agreed and the logger could hear the command.
        EXPECT_EQ(logger->Snapshot().readings.empty(), c.confirmed && !c.silent);
    }
    EXPECT_EQ(panel.lines[1], QStringLiteral(" Počet odměrů     : 0"));
}

TEST_F(SettingCommandsTest, EraseWarnsFirstWhenTheNewestDownloadHasNoArchiveCopy) {
    sim::LoggerConfig config;
    config.readings.assign(6, 100);
    StartLogger(config, kFastTimeScale);
    program->archive.NewestUnarchived = true;
    messages.confirmAnswers = {false};
    EraseLoggerMemory(program->logger, program->archive, panel, pump);
    // The warning and the usual question form a single message, so one answer settles both.
    EXPECT_EQ(messages.confirms,
              QStringList{QStringLiteral("Poslední stažená data nejsou uložena v archivu.\n"
                                         "Skutečně chcete vymazat data v VKM ?")});
    // The answer was no, so 0xAC is missing and only the refresh is sent.
    EXPECT_EQ(logger->Received(), kInfoQueries);
}

}  // namespace
}  // namespace vkm::test
