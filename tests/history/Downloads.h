#pragma once
// Download values for the history tests: records every `interval` seconds whose readings
// are a function of their instant, so that overlapping downloads agree unless told not to.
#include <QDateTime>
#include <functional>
#include <memory>

#include "data/DownloadStore.h"

namespace vkm::test {

// Channel c of the record at `atUtc`.
inline int SteadyReading(qint64 atUtc, int channel) {
    return static_cast<int>((atUtc / 60 + channel * 1000) % 4096);
}

using ReadingAt = std::function<int(qint64 atUtc, int channel)>;

// `records` records of `channels` channels, the oldest at `firstUtc`; the newest record's
// instant carries the UTC offset `offsetSeconds`.
inline std::unique_ptr<DownloadStore> MakeDownload(qint64 firstUtc, int records, int interval,
                                                   int channels = 2, int offsetSeconds = 3600,
                                                   const ReadingAt& reading = SteadyReading) {
    auto store = std::make_unique<DownloadStore>();
    store->DataChannelCount = static_cast<std::uint8_t>(channels);
    store->IntervalSeconds = interval;
    store->ReadingCount = store->ExpectedCount = records * channels;
    const qint64 newestUtc = firstUtc + static_cast<qint64>(records - 1) * interval;
    store->RefInstant = QDateTime::fromSecsSinceEpoch(newestUtc, Qt::OffsetFromUTC, offsetSeconds);
    store->Source = DownloadSource::Logger;
    store->LoggerType = 2;
    store->Complete = true;
    int k = 0;
    for (int r = 0; r < records; ++r) {
        for (int c = 1; c <= channels; ++c) {
            const int raw = reading(firstUtc + static_cast<qint64>(r) * interval, c);
            ++k;
            store->LowBytes[k] = static_cast<std::uint8_t>(raw & 0xFF);
            store->HighBytes[k] = static_cast<std::uint8_t>(raw >> 8);
        }
    }
    return store;
}

// 2026-03-02 00:00 UTC, a Monday with no clock change near.
inline constexpr qint64 kMonday = 1772409600;

}  // namespace vkm::test
