// "Přenos" and "FullMem" from the main window against the simulated logger.
#include <functional>
#include <optional>

#include "DataFixture.h"
#include "sim/LoggerConfig.h"
#include "support/ReceivedBytes.h"

namespace vkm {
namespace {

using sim::Bytes;

const QString kTransferError = QStringLiteral("Chyba v přenosu");

// Readings have 12 bits, and both ends, 0 and 4095, are here. With two channels the ten make five
// records.
const std::vector<std::uint16_t> kTenReadings = {0x321, 0, 4095, 1, 2048, 7, 100, 200, 300, 4000};

sim::LoggerConfig TenReadings() {
    sim::LoggerConfig config;
    config.readings = kTenReadings;
    return config;
}

// Readings are numbered from 1, so the loop includes ReadingCount itself; an empty store gives an
// empty list.
std::vector<int> StoredReadings(const DownloadStore& store) {
    std::vector<int> readings;
    for (int k = 1; k <= store.ReadingCount; ++k) readings.push_back(store.Reading(k));
    return readings;
}

// Widens to int so that the result compares with StoredReadings; a pair of iterators in braces
// picks out the leading part of the readings.
std::vector<int> AsInts(const std::vector<std::uint16_t>& values) {
    return {values.begin(), values.end()};
}

class DownloadTest : public test::DataFixture {
  protected:
    void ClickPrenos() { QTest::mouseClick(form->PrenosButon, Qt::LeftButton); }
    // True only if all five controls are enabled, so EXPECT_FALSE on it shows that at least one is
    // disabled, not that all are.
    bool ExportChoiceEnabled() const {
        return form->ListBox1->isEnabled() && form->RB1->isEnabled() && form->RB2->isEnabled() &&
               form->Label6->isEnabled() && form->Label7->isEnabled();
    }
};

TEST_F(DownloadTest, TenReadingsReportedAndSentFillTheStoreTheListAndTheGauge) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"},
                   {"BRNO", "Svratka", "200", "0", "50", "1", "20"}});
    sim::LoggerConfig config = TenReadings();
    config.faults.noisyHighNibbles = true;  // the upper four bits of a high byte count for nothing
    TForm1& window = Start(config);
    // Drops what was sent while the window opened the link, so Received() below holds the
    // download's commands alone.
    logger->ClearLogs();

    ClickPrenos();

    EXPECT_EQ(logger->Received(), (Bytes{'@', 0x96, 'H', 'F'}));
    const DownloadStore& store = program.store;
    EXPECT_EQ(store.ExpectedCount, 10);
    EXPECT_EQ(StoredReadings(store), AsInts(kTenReadings));
    EXPECT_EQ(store.DataChannelCount, 2);
    EXPECT_TRUE(store.SuggestedFileName.isEmpty());
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();

    // The sites stand in the order they were written to the register, ZDAR before BRNO, not sorted
    // by name.
    ASSERT_EQ(window.ListBox1->count(), 2);
    EXPECT_EQ(window.ListBox1->item(0)->text(), QStringLiteral("ZDAR - Žďár n. S."));
    EXPECT_EQ(window.ListBox1->item(1)->text(), QStringLiteral("BRNO - Svratka"));
    EXPECT_TRUE(window.ListBox1->isVisible());
    EXPECT_TRUE(ExportChoiceEnabled());
    EXPECT_TRUE(window.UloBtn->isEnabled());  // ODB chosen

    EXPECT_TRUE(window.Gauge1->isVisible());
    EXPECT_EQ(window.Gauge1->minimum(), 0);
    EXPECT_EQ(window.Gauge1->maximum(), 10);
    EXPECT_EQ(window.Gauge1->value(), 10);
}

TEST_F(DownloadTest, ReferenceTimeIsTodayRoundedDownToTheInterval) {
    // 14:37:25 is second 52,645 of the day. An interval of 600 s leaves a remainder of 445, giving
    // 52,200; one of 10 s leaves 5, giving 52,640.
    now = QDateTime(QDate(2024, 12, 31), QTime(14, 37, 25));
    const struct {
        std::uint8_t intervalCode;
        int refSecond;
    } cases[] = {{0xB5, 52200}, {0xB0, 52640}};  // 600 s: 14:30:00; 10 s: 14:37:20
    for (const auto& c : cases) {
        sim::LoggerConfig config = TenReadings();
        config.intervalCode = c.intervalCode;
        Start(config);
        ClickPrenos();
        EXPECT_EQ(program.store.RefSecond(), c.refSecond);
        EXPECT_EQ(program.store.RefDate().Day, 31);
        EXPECT_EQ(program.store.RefDate().Month, 12);
        EXPECT_EQ(program.store.RefDate().Year, 24);
        EXPECT_EQ(program.store.RefInstant, now.addSecs(c.refSecond - (14 * 3600 + 37 * 60 + 25)));
    }
}

TEST_F(DownloadTest, LoggerSendingSevenOfTenKeepsThemForAnOdbExport) {
    sim::LoggerConfig config = TenReadings();
    config.faults.sendOnlyReadings = 7;
    TForm1& window = Start(config);

    ClickPrenos();

    EXPECT_EQ(messages.infos, QStringList{kTransferError});
    EXPECT_EQ(program.store.ReadingCount, 7);
    EXPECT_EQ(StoredReadings(program.store),
              AsInts({kTenReadings.begin(), kTenReadings.begin() + 7}));
    EXPECT_FALSE(ExportChoiceEnabled());
    ASSERT_TRUE(window.UloBtn->isEnabled());

    // Seven readings are three whole records and half of a fourth. The header time follows the
    // third record, 2 * 600 s before 09:00, yet the seventh reading is written as well.
    const QString path = PathOf(QStringLiteral("seven.odb"));
    // The save dialog's answer is taken from this queue, so the path must be there before the
    // click.
    messages.saveAnswers.push_back(path);
    QTest::mouseClick(window.UloBtn, Qt::LeftButton);

    // Header: 2 channels, 600 s, the newest record that came: the third of the five asked
    // for, whose newest is at 7 March 2024 09:00, so 08:40; then 801, 0, 4095, 1, 2048, 7, 100.
    const QByteArray expected =
        "2 2024 3 7 8 40 600 \r\n"
        "\x41\x26"
        "  "
        "\x9F\x3F"
        "! "
        " 0"
        "' "
        "\x84 "
        "\r\n";
    EXPECT_EQ(test::FileBytes(path), expected);
    EXPECT_FALSE(window.UloBtn->isEnabled());
}

TEST_F(DownloadTest, FailedDownloadLeavesUlozForOdbOnlyAndTheListAsItWas) {
    for (const bool dbf : {false, true}) {
        SCOPED_TRACE(dbf ? "DBF chosen" : "ODB chosen");
        sim::LoggerConfig config = TenReadings();
        config.faults.sendOnlyReadings = 3;
        TForm1& window = Start(config, dbf);
        // Shows whether a failed download clears the list. There is no register either, and the
        // single message expected below means none was looked for: a successful download would
        // report VKM.DBF missing.
        window.ListBox1->addItem(QStringLiteral("from before"));
        messages.infos.clear();

        ClickPrenos();

        EXPECT_EQ(messages.infos, QStringList{kTransferError});
        EXPECT_EQ(window.UloBtn->isEnabled(), !dbf);
        EXPECT_FALSE(ExportChoiceEnabled());
        EXPECT_EQ(window.ListBox1->count(), 1);
    }
}

TEST_F(DownloadTest, NoCommandIsSentWithoutReadingsOrWithoutAUsableChannelCount) {
    // Each row upsets one thing. cutAnswersAfter counts within one answer: with 2, the single-byte
    // answers to '@' and 0x96 pass whole, and the three-byte answer to 'H' loses its last byte.
    const struct {
        const char* name;
        std::optional<std::uint8_t> channelAnswer;
        bool readings;
        QString message;
        bool silent = false;
        std::optional<std::size_t> cutAnswersAfter = std::nullopt;
    } cases[] = {
        {"9 channels", 0x68, true, kTransferError},
        {"16 channels", 0x4F, true, kTransferError},
        {"no valid channel answer", 0x00, true, kTransferError},
        {"nothing stored", std::nullopt, false, QStringLiteral("Vkm neobsahuje data ke stažení")},
        {"stored count cut short", std::nullopt, false, kTransferError, false, 2},
        {"silent logger", std::nullopt, true, QStringLiteral("Není spojení s VKM"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LoggerConfig config = TenReadings();
        config.channelAnswer = c.channelAnswer;
        config.faults.silent = c.silent;
        config.faults.cutAnswersAfter = c.cutAnswersAfter;
        if (!c.readings) config.readings.clear();
        TForm1& window = Start(config);
        messages.infos.clear();
        logger->ClearLogs();

        ClickPrenos();

        // All three commands go out even when an earlier answer is bad or absent; what must not
        // follow is 'F'. The logger runs on its own thread, so its log may lag behind the window.
        EXPECT_EQ(test::ReceivedOnceThere(*logger, 3), (Bytes{'@', 0x96, 'H'}));
        EXPECT_EQ(messages.infos, QStringList{c.message});
        EXPECT_EQ(program.store.ReadingCount, 0);
        // The gauge appears only once the readings have been asked for with 'F', as the next test
        // shows.
        EXPECT_FALSE(window.Gauge1->isVisible());
    }
}

TEST_F(DownloadTest, SilenceAfterTheCommandByteIsReportedTwice) {
    sim::LoggerConfig config = TenReadings();
    config.faults.silentAfterBytes = 5;  // the answers to '@', 0x96 and 'H', then nothing
    TForm1& window = Start(config);
    logger->ClearLogs();

    ClickPrenos();

    EXPECT_EQ(logger->Received(), (Bytes{'@', 0x96, 'H', 'F'}));
    // One box more than in the "leading byte only" case below: there the logger still sends a
    // sixth byte, here it stops after five.
    EXPECT_EQ(messages.infos, (QStringList{kTransferError, kTransferError}));
    EXPECT_EQ(program.store.ReadingCount, 0);
    EXPECT_TRUE(window.Gauge1->isVisible());
}

// A logger that stops inside the transfer: only whole readings count, never one with a
// stale high byte, and "FullMem" still succeeds with what came.
TEST_F(DownloadTest, TransferCutShortKeepsOnlyWholeReadings) {
    // cutAnswersAfter counts within one answer: 1 + 2 * 9 + 1 = 20 bytes are the leading byte,
    // nine readings of a low and a high byte, and the low byte of the tenth. silentAfterBytes
    // counts over all answers, so it includes the 5 bytes for '@', 0x96 and 'H'.
    const struct {
        const char* name;
        bool fullMemory;
        std::function<void(sim::Faults&)> cut;
        int readings;
        QStringList infos;
    } cases[] = {
        {"a low byte after nine readings",
         false,
         [](sim::Faults& f) { f.cutAnswersAfter = 1 + 2 * 9 + 1; },
         9,
         {kTransferError}},
        // The answers to '@', 0x96 and 'H', then the leading byte alone.
        {"leading byte only",
         false,
         [](sim::Faults& f) { f.silentAfterBytes = 1 + 1 + 3 + 1; },
         0,
         {kTransferError}},
        {"FullMem ending on a lone low byte",
         true,
         [](sim::Faults& f) { f.cutAnswersAfter = 1 + 2 * 4 + 1; },
         4,
         {}},
    };
    // Without a register the successful FullMem case would bring a message about the missing file,
    // and its empty list of boxes would not hold.
    WriteRegister({{"ZDAR", "Žďár", "245", "12.5", "100", "0", "40"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LoggerConfig config = TenReadings();
        c.cut(config.faults);
        TForm1& window = Start(config);
        // Puts an old high byte where the half reading would go. In the FullMem case only the low
        // byte of the fifth reading, 0x00 of 2048, arrives; joined with 0x0F it would pass for
        // 3840.
        program.store.HighBytes[c.readings + 1] = 0x0F;
        messages.infos.clear();

        if (c.fullMemory) {
            window.FullMem1->trigger();
        } else {
            ClickPrenos();
        }

        EXPECT_EQ(messages.infos, c.infos);
        EXPECT_EQ(program.store.ReadingCount, c.readings);
        EXPECT_EQ(StoredReadings(program.store),
                  AsInts({kTenReadings.begin(), kTenReadings.begin() + c.readings}));
        // FullMem has no count to fall short of, so ending early is a success and the export is
        // offered.
        EXPECT_EQ(ExportChoiceEnabled(), c.fullMemory);
    }
}

TEST_F(DownloadTest, FullMemStopsAt32767ReadingsAndSucceeds) {
    WriteRegister({{"ZDAR", "Žďár", "245", "12.5", "100", "0", "40"}});
    sim::LoggerConfig config = TenReadings();
    // More than the cap, so the program itself must stop while the logger still has readings to
    // send.
    config.fullMemoryReadings = 40000;
    TForm1& window = Start(config);
    logger->ClearLogs();

    window.FullMem1->trigger();

    // There is no 'H' here: FullMem does not ask how many readings are stored.
    EXPECT_EQ(logger->Received(), (Bytes{'@', 0x96, 'E'}));
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
    const DownloadStore& store = program.store;
    EXPECT_EQ(store.ExpectedCount, 0);  // the logger gives no count: 32,767 is only the cap
    ASSERT_EQ(store.ReadingCount, 32767);
    EXPECT_EQ(store.Reading(1), 0x321);
    // Reading counts from 1 and PatternReading from 0, hence 32767 and 32766.
    EXPECT_EQ(store.Reading(32767), sim::PatternReading(32766, 2));
    // The maximum is one above the cap, so the gauge ends just short of full.
    EXPECT_EQ(window.Gauge1->maximum(), 32768);
    EXPECT_EQ(window.Gauge1->value(), 32767);
    EXPECT_EQ(window.ListBox1->count(), 1);
    EXPECT_TRUE(window.UloBtn->isEnabled());
}

TEST_F(DownloadTest, FullMemEndsWhenTheLoggerFallsSilent) {
    sim::LoggerConfig config = TenReadings();
    TForm1& window = Start(config);

    // The ten readings stay far below the cap, so the silence after them is the only sign that the
    // transfer is over.
    window.FullMem1->trigger();

    EXPECT_EQ(program.store.ReadingCount, 10);
    EXPECT_EQ(StoredReadings(program.store), AsInts(kTenReadings));
    // Success with no register: the download still counts, the list stays as it was.
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Nanalezen soubor VKM.DBF")});
    EXPECT_TRUE(ExportChoiceEnabled());
}

}  // namespace
}  // namespace vkm
