#pragma once
// What download, site choice and export work on: the logger session, the download held
// now, the constants of the chosen site and the archive of downloads. The program holds one
// for its whole run.
#include "data/Conversion.h"
#include "data/CurrentDownload.h"
#include "data/DownloadArchive.h"
#include "link/LoggerSession.h"

namespace vkm {

struct DataSession {
    const LoggerSession& logger;
    CurrentDownload& download;
    Conversion& conversion;
    DownloadArchive& archive;
};

}  // namespace vkm
