#pragma once
// Every download kept: right after a download that brought readings, they are written as
// an ODB file into a per-user archive folder, under a name that sorts by time and never
// replaces an older copy.
#include <QString>

#include "core/Messages.h"
#include "data/DownloadStore.h"

namespace vkm {

struct DownloadArchive {
    QString Folder;  // with a trailing '/'; the per-user folder unless a test sets another
    // The newest download of this run that brought readings has no copy in the folder.
    bool NewestUnarchived = false;
};

// The per-user archive folder: the application's data folder + "archiv/".
QString DefaultArchiveFolder();

struct ArchiveCopy {
    QString Path;   // the copy written; empty when it failed
    QString Error;  // why it failed, in the system's words
};

// Writes the readings of `store` as an ODB file named after the reference date and time,
// then a counter ("20240307-090500-001.odb"). The header carries the reference time, so
// the copy opened again stamps its records as the download did. A file under a copy's
// name is complete: a failure removes it, a crash while writing can leave it empty.
ArchiveCopy WriteArchiveCopy(const QString& folder, const DownloadStore& store,
                             int intervalSeconds);

// After a download: keeps its readings when it brought any, and tells a failure once.
void ArchiveDownload(DownloadArchive& archive, const DownloadStore& store, int intervalSeconds,
                     Messages& messages);

// The erase question, preceded by a warning when the newest download has no copy.
QString EraseQuestion(const DownloadArchive& archive, const QString& question);

}  // namespace vkm
