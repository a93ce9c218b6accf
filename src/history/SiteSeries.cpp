/*
 * Merges a site's records into one series in a single pass that relies on their time order. Points
 * at one instant form a run: repeats are dropped, differing ones all stay, marked disputed.
 */
#include "history/SiteSeries.h"

#include <algorithm>

namespace vkm {

SiteSeries MergeSeries(std::vector<SeriesDownload> downloads, std::vector<SeriesPoint> records) {
    SiteSeries series;
    series.downloads = std::move(downloads);
    for (const SeriesDownload& download : series.downloads) {
        series.channels = std::max(series.channels, download.channels);
        series.withSeconds = series.withSeconds || download.intervalSeconds < 60;
        for (int c = 1; c <= download.channels; ++c) {
            bool& converted = series.converted[static_cast<std::size_t>(c - 1)];
            converted = converted || download.constants.Changes(c);
        }
    }
    // The points kept are written over the records already read.
    auto& points = series.points = std::move(records);
    // Never exceeds the number of records read, so no unread one is overwritten.
    std::size_t kept = 0;
    std::size_t instantStart = 0;  // the first point kept at the instant being merged
    int previousInterval = 0;
    for (SeriesPoint point : points) {
        const int interval = series.downloads[point.download].intervalSeconds;
        if (instantStart < kept && points[instantStart].atUtc == point.atUtc) {
            const auto sameInstant = points.begin() + static_cast<std::ptrdiff_t>(instantStart);
            const auto end = points.begin() + static_cast<std::ptrdiff_t>(kept);
            // Channel counts are compared too, since a missing channel holds 0 just like a zero
            // reading.
            const auto same = [&](const SeriesPoint& other) {
                return other.raw == point.raw && series.Channels(other) == series.Channels(point);
            };
            if (std::any_of(sameInstant, end, same)) continue;
            // Counts an instant once: a third differing value finds the first already disputed.
            if (!sameInstant->disputed) ++series.disagreements;
            for (auto other = sameInstant; other != end; ++other) other->disputed = true;
            point.disputed = true;
        } else {
            // The longer interval decides: between downloads of 600 s and 60 s, a step of 600 s is
            // no gap, 601 s is.
            const int step = std::max(previousInterval, interval);
            point.gapBefore = kept > 0 && point.atUtc - points[kept - 1].atUtc > step;
            instantStart = kept;
            ++series.instants;
        }
        previousInterval = interval;
        points[kept++] = point;
    }
    points.resize(kept);
    return series;
}

}  // namespace vkm
