#include "history/SiteSeries.h"

#include <algorithm>
#include <unordered_map>

namespace vkm {
namespace {

SeriesPoint PointOf(const SeriesRecord& record, const SeriesDownload& download) {
    SeriesPoint point;
    point.atUtc = record.atUtc;
    point.downloadId = record.downloadId;
    point.channels = download.channels;
    point.raw = record.raw;
    for (int c = 1; c <= download.channels; ++c) {
        const auto index = static_cast<std::size_t>(c - 1);
        point.values[index] = download.constants.Convert(c, record.raw[index]);
    }
    return point;
}

bool SameReadings(const SeriesPoint& a, const SeriesPoint& b) {
    return a.channels == b.channels && a.raw == b.raw;
}

}  // namespace

SiteSeries MergeSeries(const std::vector<SeriesDownload>& downloads,
                       const std::vector<SeriesRecord>& records) {
    std::unordered_map<qint64, const SeriesDownload*> byId;
    SiteSeries series;
    for (const SeriesDownload& download : downloads) {
        byId[download.id] = &download;
        series.channels = std::max(series.channels, download.channels);
        series.withSeconds = series.withSeconds || download.intervalSeconds < 60;
        for (int c = 1; c <= download.channels; ++c) {
            series.converted[static_cast<std::size_t>(c - 1)] =
                series.converted[static_cast<std::size_t>(c - 1)] || download.constants.Changes(c);
        }
    }
    series.points.reserve(records.size());
    std::size_t instantStart = 0;  // the first point of the instant being merged
    int previousInterval = 0;
    for (const SeriesRecord& record : records) {
        const auto found = byId.find(record.downloadId);
        if (found == byId.end()) continue;
        const SeriesDownload& download = *found->second;
        SeriesPoint point = PointOf(record, download);
        auto& points = series.points;
        if (instantStart < points.size() && points[instantStart].atUtc == point.atUtc) {
            const auto sameInstant = points.begin() + static_cast<std::ptrdiff_t>(instantStart);
            if (std::any_of(sameInstant, points.end(),
                            [&](const SeriesPoint& kept) { return SameReadings(kept, point); }))
                continue;
            if (!sameInstant->disputed) ++series.disagreements;
            for (auto kept = sameInstant; kept != points.end(); ++kept) kept->disputed = true;
            point.disputed = true;
        } else {
            const int step = std::max(previousInterval, download.intervalSeconds);
            point.gapBefore = !points.empty() && point.atUtc - points.back().atUtc > step;
            instantStart = points.size();
        }
        previousInterval = download.intervalSeconds;
        points.push_back(point);
    }
    return series;
}

}  // namespace vkm
