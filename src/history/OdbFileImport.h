#pragma once
// Bringing ODB files into the history: the archive copies of downloads or any ODB file a
// technician kept, each optionally linked to a site of the register.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/SiteRegister.h"
#include "history/HistoryStore.h"

namespace vkm {

struct FileImport {
    QString path;
    ImportResult result;  // result.error also says why a file is no ODB file
    QString note;         // how a header time at a clock change was read (ReferenceNote)
};

// The site imported files are linked to; `relink` moves a download linked to another site
// (or to this one with other constants), which is refused otherwise.
struct SiteChoice {
    SiteRow site;
    bool relink = false;
};

// The ODB files among `paths`: a file as it is, a folder by its *.odb files in name order.
QStringList OdbFilesAmong(const QStringList& paths);

// Imports every file of `files`, one transaction each, a file from outside the archive
// folder copied into it first, and links each to the chosen site with its constants.
std::vector<FileImport> ImportOdbFiles(HistoryStore& history, const QStringList& files,
                                       const QString& archiveFolder,
                                       const std::optional<SiteChoice>& site = std::nullopt);

}  // namespace vkm
