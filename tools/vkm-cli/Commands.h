#pragma once
// The commands of vkm-cli, each on the logger core with the console as its window.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Console.h"
#include "data/OdbReader.h"
#include "data/SiteRegister.h"

namespace vkm::cli {

enum class OutputFormat { Dbf, Csv, Odb };

struct Options {
    QString port;             // info, download
    bool fullMemory = false;  // download: the whole memory ("FullMem") instead of the stored count
    QString output;           // download, export: the file written
    bool toStandardOutput = false;            // output "-"
    OutputFormat format = OutputFormat::Odb;  // download, export: what the output holds
    QString odbFile;                          // export
    QString site;                             // export: OBJEKT of the register entry
    bool relink = false;   // history import: moves downloads linked to another site
    QString registerPath;  // export, sites: the window program's register unless given
    QStringList files;     // history import: ODB files and folders
    QString db;            // history, export: the history; the user's SQLite file unless given
    QDate from, to;        // history export: the local days, open where invalid
};

// The file's bytes to standard output ("-o -"), or the file written in place.
bool WriteOutput(const Options& options, Console& console, const std::function<QByteArray()>& bytes,
                 const std::function<bool()>& writeFile);

// The register entry whose OBJEKT is options.site (case aside), or nothing after saying why.
std::optional<SiteRow> RegisterSite(const Options& options, Console& console);

// The note on a header time the clock skipped or showed twice, as the window shows it.
void SayReferenceNote(const QString& path, OdbReference found, Console& console);

// An ODB file whose header gives only the minute takes the exact instant of its newest
// reading from the history (of --db, else the one configured), when there is one and it
// holds the file's download; says so. Otherwise the header's minute stays.
void TakeExactReferenceFromHistory(const Options& options, DownloadStore& store, Console& console);

int Info(const Options& options, Console& console);
int Download(const Options& options, Console& console);
int Export(const Options& options, Console& console);
int Sites(const Options& options, Console& console);
int HistorySites(const Options& options, Console& console);
int HistoryImport(const Options& options, Console& console);
int HistoryExport(const Options& options, Console& console);
// What the archive and its journal hold that is new or changed since the last sync.
int HistorySync(const Options& options, Console& console);
// Every archive copy and the whole journal, for a new or emptied history.
int HistoryRebuild(const Options& options, Console& console);

}  // namespace vkm::cli
