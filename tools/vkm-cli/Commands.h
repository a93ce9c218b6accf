#pragma once
// The four commands of vkm-cli, each on the logger core with the console as its window.
#include <QString>

#include "Console.h"

namespace vkm::cli {

struct Options {
    QString port;             // info, download
    bool fullMemory = false;  // download: the whole memory ("FullMem") instead of the stored count
    QString output;           // download: the ODB file; export: the DBF table
    QString odbFile;          // export
    QString site;             // export: OBJEKT of the register entry
    QString registerPath;     // export, sites: VKM.DBF beside the program unless given
};

int Info(const Options& options, Console& console);
int Download(const Options& options, Console& console);
int Export(const Options& options, Console& console);
int Sites(const Options& options, Console& console);

}  // namespace vkm::cli
