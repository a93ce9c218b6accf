#pragma once
// What was downloaded or opened, as one value: the readings (positions counted from 1)
// with the channel count, interval and reference instant they were read with, where they
// came from and whether they are complete. Exports, the plot, the archive and the
// history read only this; what Info learns later about the logger never changes it. A
// download or the ODB reader fills one in; from then on it is shared read-only
// (CurrentDownload).
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace vkm {

struct ShortDate {
    int Day = 0;    // 1-31
    int Month = 0;  // 1-12
    int Year = 0;   // two digits, 0-99
};

enum class DownloadSource {
    None,    // nothing downloaded or opened yet
    Logger,  // "Přenos" or "FullMem" (LoggerType tells which logger)
    File,    // an ODB file opened (SourcePath names it)
};

struct DownloadStore {
    static constexpr int kPositions = 65536;
    // Index 0 is unused so that reading k lives at position k.
    std::array<std::uint8_t, kPositions + 1> LowBytes{};
    std::array<std::uint8_t, kPositions + 1> HighBytes{};
    std::int32_t ReadingCount = 0;   // readings received (or read from the file)
    std::int32_t ExpectedCount = 0;  // readings asked for
    std::uint8_t DataChannelCount = 0;
    int IntervalSeconds = 0;  // the logger's interval when the data was read
    // The newest record's instant with the UTC offset then in force (Qt::OffsetFromUTC).
    // Every stamp is counted back from it in real seconds.
    QDateTime RefInstant;
    DownloadSource Source = DownloadSource::None;
    int LoggerType = 0;     // of a download: 1 or 2
    QString SourcePath;     // the port of a download, the path of an opened file
    bool Complete = false;  // every reading asked for came (a file: as it was written)
    QString ArchivePath;    // the archive copy of a download; empty when it has none

    // The newest record's local date, and its time of day in seconds (a multiple of the
    // interval), as the logger's clock showed them.
    ShortDate RefDate() const {
        const QDate date = RefInstant.date();
        return {date.day(), date.month(), date.year() % 100};
    }
    std::int32_t RefSecond() const { return RefInstant.time().msecsSinceStartOfDay() / 1000; }

    // Raw 12-bit reading k (1-based); the upper nibble of the high byte is ignored.
    int Reading(int k) const { return (HighBytes[k] & 0x0F) * 256 + LowBytes[k]; }
};

}  // namespace vkm
