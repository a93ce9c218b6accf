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

// The ODB files among `paths`: a file as it is, a folder by its *.odb files in name order.
QStringList OdbFilesAmong(const QStringList& paths);

// Imports every file of `files`, one transaction each, and links each to `site` with the
// site's constants when one is given.
std::vector<FileImport> ImportOdbFiles(HistoryStore& history, const QStringList& files,
                                       const std::optional<SiteRow>& site = std::nullopt);

// Imports every archive copy in `archiveFolder`; the archive is the source of truth, so
// this is all a lost or damaged history needs. Returns the files that failed.
std::vector<FileImport> RebuildFromArchive(HistoryStore& history, const QString& archiveFolder);

}  // namespace vkm
