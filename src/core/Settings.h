#pragma once
// Program-wide settings and the settings file VKM.set beside the executable.
#include <QString>

namespace vkm {

struct Settings {
    QString PortName = QStringLiteral("Com1");
    QString OutputFormat = QStringLiteral("2");  // "1" DBF table, "2" ODB text file
    QString ProgramDir;                          // folder of the executable, trailing '/'
    bool ServiceMode = false;                    // VKMServis.set present at start-up
};

}  // namespace vkm
