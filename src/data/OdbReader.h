#pragma once
// Reading an ODB file back: the header line (channel count, date and minute, interval) and
// the raw readings, two characters each. The file is outside input: anything that is not
// an ODB file as the program writes it is refused with the reason.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/Messages.h"
#include "data/DownloadStore.h"
#include "link/LoggerStatus.h"

namespace vkm {

// The most an ODB file can hold: every position of the download store.
inline constexpr qint64 kMaxOdbReadings = DownloadStore::kPositions;

struct OdbContents {
    int channelCount = 0;
    QDateTime savedAt;  // local date, hour and minute of the header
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

// Puts the contents into the store as a download would have left them: channel count,
// interval, readings, and the header's date and minute rounded down to the interval as
// the reference time. The interval goes into `status`, where the export reads it.
void LoadOdb(const OdbContents& contents, DownloadStore& store, LoggerStatus& status);

// Reads and loads the file at `path`. A file that cannot be read or is no ODB file is
// told in one message and leaves store and status as they were. True when loaded.
bool OpenOdb(const QString& path, DownloadStore& store, LoggerStatus& status, Messages& messages);

}  // namespace vkm
