#pragma once
// Reading an ODB file back: the header line (channel count, date and minute, interval) and
// the raw readings, two characters each. The file is outside input: anything that is not
// an ODB file as the program writes it is refused with the reason.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Messages.h"
#include "data/CurrentDownload.h"
#include "data/DownloadStore.h"

namespace vkm {

// The most an ODB file can hold: every position of the download store.
inline constexpr qint64 kMaxOdbReadings = DownloadStore::kPositions;

struct OdbContents {
    int channelCount = 0;
    QDate date;  // the header's local date, hour and minute
    QTime time;
    int intervalSeconds = 0;
    std::vector<std::uint16_t> readings;  // raw 12-bit values in download order
};

struct OdbParse {
    OdbContents contents;
    QString fault;  // empty when the bytes are an ODB file; otherwise why not, in Czech
};

// The largest file that can be an ODB file: a header and 64 readings per line.
qint64 MaxOdbFileBytes();

OdbParse ParseOdb(const QByteArray& bytes);

// How the reference time of a loaded file was found.
enum class OdbReference {
    ArchiveName,     // exact, from the name of an archive copy that agrees with the header
    Header,          // the header's local date and minute, rounded down to the interval
    HeaderSkipped,   // ... a time the clock skipped: read with the offset before the change
    HeaderRepeated,  // ... a time the clock showed twice: the earlier one
};

// What the user should know of how the reference time was found: a header time the clock
// skipped or showed twice, and which reading was taken; empty otherwise.
QString ReferenceNote(OdbReference found);

// The contents of the file at `path` as the download value a download would have made:
// channel count, interval, readings, source, completeness and reference time; and how the
// reference time was found.
struct OdbDownload {
    SharedDownload download;
    OdbReference found = OdbReference::Header;
};
OdbDownload LoadOdb(const OdbContents& contents, const QString& path);

// A file read and parsed; `parse.fault` says why not, in the system's words for a file
// that could not be opened or read, and `failedAt` where it failed. Regular files only.
struct OdbFile {
    enum class Stage { Open, Read, Content };
    OdbParse parse;
    Stage failedAt = Stage::Content;
};
OdbFile ReadOdbFile(const QString& path);

// Reads and loads the file at `path`. A file that cannot be read or is no ODB file is
// told in one message and gives nothing.
std::optional<OdbDownload> OpenOdb(const QString& path, Messages& messages);

}  // namespace vkm
