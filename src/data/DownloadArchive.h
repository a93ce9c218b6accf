#pragma once
// Every download kept: right after a download that brought readings, they are written as
// an ODB file into a per-user archive folder, under a name that sorts by time and never
// replaces an older copy.
#include <QDateTime>
#include <QString>
#include <optional>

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
    QString Error;  // why it (or its journal entry) failed, in the system's words
};

// Writes the readings of `store` as an ODB file named after the reference date, time and
// UTC offset, then a counter, and "-neuplne" for a download cut short
// ("20261025-023000+0200-001.odb", "20240307-090500+0100-002-neuplne.odb"). The header
// carries the reference time to the minute; the name makes it exact and unambiguous. A
// file under a copy's name is complete: a failure removes it, a crash while writing can
// leave it empty.
ArchiveCopy WriteArchiveCopy(const QString& folder, const DownloadStore& store);

// Writes the archive copy of `store` and into the folder's journal what the copy alone
// cannot tell: the logger and its type of a download, the readings a download cut short
// asked for. Error is also set when the copy was written but its journal entry was not.
ArchiveCopy KeepInArchive(const QString& folder, const DownloadStore& store);

// After a download: keeps its readings when it brought any (ArchivePath names the copy),
// and tells a failure once.
void ArchiveDownload(DownloadArchive& archive, DownloadStore& store, Messages& messages);

// What an archive copy's name says: the reference instant with its offset, and whether the
// download was complete. Names of earlier versions ("20240307-090500-001.odb") carry no
// offset: their local time is read as ResolveLocalTime reads it. Other names: nothing.
struct ArchiveName {
    QDateTime reference;
    bool complete = true;
};
std::optional<ArchiveName> ReadArchiveName(const QString& fileName);

// Whether the reference instant of `store` is exact: a download's is, and an opened
// archive copy's whose name gives it; another file's header gives only its minute.
bool ExactReference(const DownloadStore& store);

// The erase question, preceded by a warning when the newest download has no copy.
QString EraseQuestion(const DownloadArchive& archive, const QString& question);

}  // namespace vkm
