// The readout's timer falling due while another exchange holds the link: its tick waits
// until that exchange has ended, so the byte log shows no 'B' inside another exchange.
#include <functional>

#include "ServiceFixture.h"
#include "data/DataFixture.h"
#include "service/CalibrationForm.h"

namespace vkm::test {
namespace {

class ReadoutBusyLinkTest : public DataFixture {
  protected:
    // A running readout whose next tick falls due at the first chance the event loop gets.
    TForm1& StartReadoutDueNow(sim::LoggerConfig config) {
        TForm1& window = Start(std::move(config));
        QTest::mouseClick(window.PmptBtn, Qt::LeftButton);
        EXPECT_TRUE(window.Timer1->isActive());
        QObject::connect(window.Timer1, &QTimer::timeout, [this] {
            if (program.link.IsBusy()) ++ticksWhileBusy;
        });
        window.Timer1->setInterval(0);
        logger->ClearLogs();
        return window;
    }

    void WaitForTheTick(TForm1& window) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.StringGrid1->item(8, 0)->text() != ""; }, 10000));
    }

    int ticksWhileBusy = 0;
};

TEST_F(ReadoutBusyLinkTest, TickWaitsForTheExchangeThatHoldsTheLink) {
    const sim::Bytes kInterval10mAt0905_17 = {0xBD, 0xC3, 0xD1, 'm'};  // phase 317
    const struct {
        const char* name;
        std::function<void(TForm1&)> exchange;
        sim::Bytes expected;
        bool letsTheWindowRepaint;
    } cases[] = {
        {"FullMem", [](TForm1& w) { w.FullMem1->trigger(); }, {'@', 0x96, 'E', 'B'}, true},
        {"setting command", [](TForm1& w) { w.N10min1->trigger(); },
         sim::Bytes{'@', 'H'} + kInterval10mAt0905_17 + kInfoQueries + sim::Bytes{'B'}, true},
        {"Kalibrace and Get Call",
         [this](TForm1& w) {
             TForm5 form5(program.link, &w);
             w.SetCalibrationWindow(&form5);
             w.Kalibrace1->trigger();
             QTest::mouseClick(form5.Button1, Qt::LeftButton);
         },
         {'@', 'Q', 'B'},
         false},
    };
    for (const auto& c : cases) {
        sim::LoggerConfig config;
        config.fullMemoryReadings = 4;  // an empty memory: the setting command goes out
        config.liveReadings = {123, 456};
        TForm1& window = StartReadoutDueNow(config);
        ticksWhileBusy = 0;
        c.exchange(window);
        WaitForTheTick(window);
        EXPECT_EQ(logger->Received(), c.expected) << c.name;
        EXPECT_EQ(window.StringGrid1->item(8, 1)->text(), QStringLiteral("456")) << c.name;
        if (c.letsTheWindowRepaint) {
            EXPECT_GE(ticksWhileBusy, 1) << c.name << ": no tick fell due";
        }
    }
}

}  // namespace
}  // namespace vkm::test
