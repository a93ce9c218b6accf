// The main window's settings: read when it is made, written when it closes, the port in
// its caption, and the choice of output format.
#include "app/MainForm.h"
#include "app/Program.h"
#include "core/SettingsFile.h"
#include "history/HistoryTarget.h"

namespace vkm {

void TForm1::FormCreate(const QString& programDir) {
    Settings& settings = program_.settings;
    settings.PortName = QStringLiteral("Com1");
    settings.OutputFormat = QStringLiteral("2");
    settings.ProgramDir = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    settings.ServiceMode = ServiceMarkerPresent(settings.ProgramDir);
    Servis1->menuAction()->setVisible(settings.ServiceMode);
    RB2->setChecked(true);
    // A settings file that cannot be read leaves the defaults; start-up goes on all the same.
    ReadSettingsFile(SettingsFilePath(settings.ProgramDir), settings);
    program_.history.Location = ReadHistoryLocation(settings.ProgramDir);
    ShowPortInCaption();
    // A port that cannot be opened is not reported: the first exchange gets no answer.
    program_.link.OpenLink(settings.PortName);
    if (settings.OutputFormat == QStringLiteral("1")) RB1->setChecked(true);
    program_.status.LoggerType = 0;
}

void TForm1::ShowPortInCaption() {
    setWindowTitle(QStringLiteral("VKM na ") + program_.settings.PortName);
}

void TForm1::FormClose() {
    program_.link.CloseLink();
    program_.settings.OutputFormat = RB1->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    SaveSettings();
}

void TForm1::SaveSettings() {
    const Settings& settings = program_.settings;
    const QString error = WriteSettingsFile(SettingsFilePath(settings.ProgramDir), settings);
    if (!error.isEmpty()) program_.messages.Error(error);
}

void TForm1::RB1Click() {
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    UloBtn->setEnabled(false);
}

void TForm1::RB2Click() {
    UloBtn->setEnabled(true);
}

}  // namespace vkm
