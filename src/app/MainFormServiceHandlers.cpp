// The main window's handlers for the setting commands, the erase, the live readout and the
// calibration window: each hands the window to the service routine that does the work.
#include "app/MainForm.h"
#include "app/MainFormStatusPanel.h"
#include "app/Program.h"
#include "link/StatusQueries.h"
#include "service/Readout.h"
#include "service/SettingCommands.h"
#include "service/TableWidgetCells.h"
#include "ui/ModelessWindow.h"

namespace vkm {

// Calibration exists only on loggers of type 2; the last one identified counts.
void TForm1::Kalibrace1Click() {
    QueryChannels(program_.link, program_.status);
    if (program_.status.LoggerType == 2) ShowModeless(Form5);
}

void TForm1::N11Click() {
    SendSetting(setting::kOneChannel);
}
void TForm1::N21Click() {
    SendSetting(setting::kTwoChannels);
}
void TForm1::N60min1Click() {
    SendSetting(setting::kInterval60m);
}
void TForm1::N30min1Click() {
    SendSetting(setting::kInterval30m);
}
void TForm1::N10min1Click() {
    SendSetting(setting::kInterval10m);
}
void TForm1::N5min1Click() {
    SendSetting(setting::kInterval5m);
}
void TForm1::N2min1Click() {
    SendSetting(setting::kInterval2m);
}
void TForm1::N1min1Click() {
    SendSetting(setting::kInterval1m);
}
void TForm1::N30sec1Click() {
    SendSetting(setting::kInterval30s);
}
void TForm1::N10sec1Click() {
    SendSetting(setting::kInterval10s);
}

void TForm1::SendSetting(std::uint8_t command) {
    MainFormStatusPanel panel(*this);
    SendSettingCommand(program_.logger, panel, pump_, command);
}

void TForm1::EraseButonClick() {
    MainFormStatusPanel panel(*this);
    EraseLoggerMemory(program_.logger, program_.archive, panel, pump_);
}

// The readout runs exactly while its grid is shown.
void TForm1::PmptBtnClick() {
    if (!StringGrid1->isVisible()) {
        TableWidgetCells cells(*StringGrid1);
        if (!StartReadout(program_.logger, cells)) return;
        ShowReadoutRunning(true);
        Timer1->start(readout::kTickMs);
    } else {
        Timer1->stop();
        ShowReadoutRunning(false);
        MainFormStatusPanel panel(*this);
        StopReadout(program_.logger, panel, pump_);
    }
}

void TForm1::Timer1Timer() {
    readoutTick_.Request();
}

// The tick runs from the event loop and returns to it: the grid repaints there, and a click
// on "Stop" queued while the tick waited on the logger is handled then, after the tick's
// work (the program's pump would drop it).
void TForm1::RunReadoutTick() {
    if (!StringGrid1->isVisible()) return;  // stopped while the tick waited for the link
    TableWidgetCells cells(*StringGrid1);
    Timer1->setInterval(ReadoutTick(program_.link, program_.status.ChannelCount, cells));
}

void TForm1::ShowReadoutRunning(bool running) {
    StringGrid1->setVisible(running);
    PmptBtn->setText(running ? QStringLiteral("Stop") : QStringLiteral("Odměr"));
    for (QPushButton* button : {InfoButon, PrenosButon, EraseButon}) button->setEnabled(!running);
}

}  // namespace vkm
