// A timer whose tick exchanges with the logger, firing while a download, "Info" or a
// setting command holds the link: the tick waits until that exchange has ended, so not one
// of its bytes lands in the other exchange. Clicks arriving meanwhile are dropped.
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>

#include "data/DataFixture.h"
#include "link/DeferredExchange.h"
#include "link/LinkBusy.h"
#include "link/StatusQueries.h"
#include "ui/WindowEventPump.h"

namespace vkm {
namespace {

using sim::Bytes;

// Readings enough for a transfer of several pump rounds.
const std::vector<std::uint16_t> kReadings = {11, 12, 21, 22, 31, 32, 41, 42, 51, 52};

// What the logger sends for each command of the exchanges below.
constexpr std::size_t kChannelsAnswer = 1, kIntervalAnswer = 1, kCountAnswer = 3,
                      kBatteryAnswer = 2;
const std::size_t kDownloadAnswer =
    kChannelsAnswer + kIntervalAnswer + kCountAnswer + 1 + 2 * kReadings.size();
constexpr std::size_t kInfoAnswer =
    kChannelsAnswer + kCountAnswer + kIntervalAnswer + kBatteryAnswer;

// A setting command as the configuration menus send it: a 12-bit value in three
// parameter bytes and the byte that stores it, each echoed, the window repainting between.
const Bytes kSettingBytes = {0xB4, 0xC2, 0xD1, 0x70};

void SendSetting(SerialLink& link, EventPump& pump) {
    const LinkBusy busy(link);
    link.DiscardPending();
    for (const std::uint8_t byte : kSettingBytes) {
        link.PutByte(byte);
        link.AnswerByte(2000, 300);
        pump.LetWindowRepaint();
    }
}

class BusyLinkTest : public test::DataFixture {
  protected:
    // A 0 ms timer ticks at every round of the pump; its exchange asks for the channels,
    // noting how much of the other exchange's answer the logger had sent by then.
    void StartTicking() {
        tick = std::make_unique<DeferredExchange>(program.link, [this] {
            timer.stop();
            sentBeforeTick = logger->Sent().size();
            QueryChannels(program.link, program.status);
            ++tickExchanges;
        });
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (program.link.IsBusy()) ++ticksWhileBusy;
            tick->Request();
        });
        timer.start(0);
    }

    // The tick's exchange has run once; nothing else is on its way.
    void WaitForTheTick() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return tickExchanges == 1; }, 10000));
        EXPECT_GE(ticksWhileBusy, 1) << "the timer never fired during the exchange";
    }

    QTimer timer;
    std::unique_ptr<DeferredExchange> tick;
    int ticksWhileBusy = 0;
    int tickExchanges = 0;
    std::size_t sentBeforeTick = 0;
};

TEST_F(BusyLinkTest, TickDuringADownloadWaitsForItsLastReading) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"}});
    sim::LoggerConfig config;
    config.readings = kReadings;
    TForm1& window = Start(config);
    logger->ClearLogs();

    StartTicking();
    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    WaitForTheTick();

    EXPECT_EQ(logger->Received(), (Bytes{'@', 0x96, 'H', 'F', '@'}));
    EXPECT_EQ(sentBeforeTick, kDownloadAnswer);
    EXPECT_EQ(program.download.Value().ReadingCount, static_cast<int>(kReadings.size()));
    EXPECT_EQ(program.download.Value().Reading(10), 52);
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
}

TEST_F(BusyLinkTest, TickDuringInfoWaitsForTheBatteryLine) {
    TForm1& window = Start({});
    logger->ClearLogs();

    StartTicking();
    QTest::mouseClick(window.InfoButon, Qt::LeftButton);
    WaitForTheTick();

    EXPECT_EQ(logger->Received(), (Bytes{'@', 'H', 0x96, 'I', '@'}));
    EXPECT_EQ(sentBeforeTick, kInfoAnswer);
    EXPECT_EQ(window.Label5->text(), QStringLiteral(" Napětí baterie   : 3.60 V"));
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
}

TEST_F(BusyLinkTest, TickDuringASettingCommandWaitsForTheLastEcho) {
    Start({});
    logger->ClearLogs();
    WindowEventPump pump;

    StartTicking();
    SendSetting(program.link, pump);
    WaitForTheTick();

    Bytes expected = kSettingBytes;
    expected.push_back('@');
    EXPECT_EQ(logger->Received(), expected);
    EXPECT_EQ(sentBeforeTick, kSettingBytes.size());
    EXPECT_EQ(logger->Snapshot().ranges[0], 0x124);
}

// Clicks that reach the window while a transfer lets it repaint are dropped, not
// delivered after the transfer: "Info" clicked during a download never runs.
TEST_F(BusyLinkTest, ClickArrivingDuringADownloadIsDropped) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"}});
    sim::LoggerConfig config;
    config.readings = kReadings;
    TForm1& window = Start(config);
    logger->ClearLogs();
    int infoClicks = 0;
    QObject::connect(window.InfoButon, &QPushButton::clicked, [&] { ++infoClicks; });
    bool clickPosted = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!program.link.IsBusy() || clickPosted) return;
        clickPosted = true;
        const QPointF centre = QRectF(window.InfoButon->rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                window.InfoButon,
                new QMouseEvent(type, centre, window.InfoButon->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        }
    });
    clicker.start(0);

    QTest::mouseClick(window.PrenosButon, Qt::LeftButton);
    clicker.stop();
    ASSERT_TRUE(clickPosted);
    // A marker posted after the transfer: once it arrives, any click kept back would have too.
    bool markerArrived = false;
    QMetaObject::invokeMethod(
        &window, [&] { markerArrived = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return markerArrived; }));

    EXPECT_EQ(infoClicks, 0);
    EXPECT_EQ(logger->Received(), (Bytes{'@', 0x96, 'H', 'F'}));
}

}  // namespace
}  // namespace vkm
