#pragma once
// Everything the program keeps for its whole run, created once by main and handed to the
// windows, which hand each routine the parts it works on; every test starts from a fresh
// one.
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "data/Conversion.h"
#include "data/CurrentDownload.h"
#include "data/DataSession.h"
#include "data/DownloadArchive.h"
#include "history/HistoryKeeper.h"
#include "link/LoggerSession.h"
#include "link/LoggerStatus.h"
#include "link/SerialLink.h"

namespace vkm {

struct Program {
    explicit Program(Messages& boxes, double linkTimeScale = 1.0)
        : messages(boxes), link(linkTimeScale) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Messages& messages;
    Settings settings;
    SerialLink link;
    LoggerStatus status;
    CurrentDownload download;
    Conversion conversion;
    DownloadArchive archive{DefaultArchiveFolder()};
    // The local clock; tests fix it.
    Clock now = [] { return QDateTime::currentDateTime(); };
    // The parts above that every exchange with the logger works on.
    const LoggerSession logger{link, status, settings, messages, now};
    // The parts above that download, site choice and export work on.
    const DataSession data{logger, download, conversion, archive};
    // Every download kept beside the archive, linked to the sites it was saved for.
    HistoryKeeper history{messages, archive};
};

}  // namespace vkm
