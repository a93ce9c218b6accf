#pragma once
// The commands of vkm-cli, each on the logger core with the console as its window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "Console.h"
#include "data/SiteRegister.h"

namespace vkm::cli {

struct Options {
    QString port;             // info, download
    bool fullMemory = false;  // download: the whole memory ("FullMem") instead of the stored count
    QString output;           // download: the ODB file; export: the DBF table
    QString odbFile;          // export
    QString site;             // export: OBJEKT of the register entry
    QString registerPath;     // export, sites: VKM.DBF beside the program unless given
    QStringList files;        // history import: ODB files and folders
    QString db;               // history: where it lives; the user's SQLite file unless given
    QDate from, to;           // history export: the local days, open where invalid
};

// The register entry whose OBJEKT is options.site (case aside), or nothing after saying why.
std::optional<SiteRow> RegisterSite(const Options& options, Console& console);

int Info(const Options& options, Console& console);
int Download(const Options& options, Console& console);
int Export(const Options& options, Console& console);
int Sites(const Options& options, Console& console);
int HistorySites(const Options& options, Console& console);
int HistoryImport(const Options& options, Console& console);
int HistoryExport(const Options& options, Console& console);
int HistoryRebuild(const Options& options, Console& console);

}  // namespace vkm::cli
