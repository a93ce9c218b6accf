#pragma once
// A site's series: the records of all its downloads in order of time. Where downloads
// overlap and agree a record appears once; where they disagree each value is kept and the
// instant counted as a disagreement. A gap longer than the interval stays a gap.
#include <QtGlobal>
#include <array>
#include <vector>

#include "data/Conversion.h"

namespace vkm {

inline constexpr int kHistoryChannels = Conversion::kChannels;

// A download of the site as the series needs it: how its records are converted.
struct SeriesDownload {
    qint64 id = 0;
    int channels = 0;
    int intervalSeconds = 0;
    Conversion constants;  // the site's constants when it was linked
};

// A stored record: channels beyond the download's hold 0.
struct SeriesRecord {
    qint64 downloadId = 0;
    qint64 atUtc = 0;  // seconds since the epoch
    std::array<int, kHistoryChannels> raw{};
};

struct SeriesPoint {
    qint64 atUtc = 0;
    qint64 downloadId = 0;
    int channels = 0;
    std::array<int, kHistoryChannels> raw{};
    std::array<double, kHistoryChannels> values{};  // converted with the download's constants
    bool gapBefore = false;  // the previous point is more than an interval earlier
    bool disputed = false;   // another download holds a different value at this instant
};

struct SiteSeries {
    int channels = 0;          // the most any of its downloads has
    bool withSeconds = false;  // some download's interval is below a minute
    // Per channel: some download's constants change its raw counts.
    std::array<bool, kHistoryChannels> converted{};
    std::vector<SeriesPoint> points;
    int disagreements = 0;  // instants with more than one value
};

// Merges `records` (sorted by instant) of `downloads`.
SiteSeries MergeSeries(const std::vector<SeriesDownload>& downloads,
                       const std::vector<SeriesRecord>& records);

}  // namespace vkm
