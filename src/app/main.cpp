// The desktop program: the main window on the port named in VKM.set.
#include <QApplication>
#include <memory>

#include "app/MainForm.h"
#include "app/Program.h"
#include "core/QtTranslation.h"
#include "core/TableReports.h"
#include "data/RegisterForm.h"
#include "link/HostPorts.h"
#include "link/PortForm.h"
#include "service/CalibrationForm.h"
#include "ui/DialogMessages.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Names the user's folders: configuration (~/.config/vkm, used when the program is
    // installed) and data (~/.local/share/vkm, which keeps the download archive).
    QApplication::setApplicationName(QStringLiteral("vkm"));
    vkm::InstallQtTranslation();
    vkm::DialogMessages messages;
    vkm::ShowTableReportsIn(messages);
    auto program = std::make_unique<vkm::Program>(messages);
    vkm::TForm1 form1(*program);
    messages.SetMainWindow(&form1);
    vkm::TForm2 form2(program->settings, program->messages, program->now, &form1);
    form1.SetRegisterWindow(&form2);
    const vkm::HostPorts ports;
    vkm::TForm3 form3(program->link, program->settings, ports, &form1);
    QObject::connect(&form3, &vkm::TForm3::PortNameChanged, &form1,
                     &vkm::TForm1::ShowPortInCaption);
    form1.SetPortWindow(&form3);
    vkm::TForm5 form5(program->link, &form1);
    form1.SetCalibrationWindow(&form5);
    form1.show();
    return application.exec();
}
