#pragma once
// Everything the program keeps for its whole run, created once by main and
// handed to the windows; every test starts from a fresh one.
#include <QDateTime>
#include <functional>

#include "app/Messages.h"
#include "app/Settings.h"
#include "data/Conversion.h"
#include "data/DownloadArchive.h"
#include "data/DownloadStore.h"
#include "link/LoggerStatus.h"
#include "link/SerialLink.h"

namespace vkm {

struct Program {
    explicit Program(Messages& boxes, double linkTimeScale = 1.0)
        : messages(boxes), link(linkTimeScale) {}

    Messages& messages;
    Settings settings;
    SerialLink link;
    LoggerStatus status;
    DownloadStore store;
    Conversion conversion;
    DownloadArchive archive{DefaultArchiveFolder()};
    // The local clock; tests fix it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

}  // namespace vkm
