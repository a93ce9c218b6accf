#pragma once
// A site's series: the records of all its downloads in order of time. Where downloads
// overlap and agree a record appears once; where they disagree each value is kept and the
// instant counted as a disagreement. A gap longer than the interval stays a gap.
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <vector>

#include "data/Conversion.h"

namespace vkm {

inline constexpr int kHistoryChannels = Conversion::kChannels;

// A download of the site as the series needs it: how its records are converted.
struct SeriesDownload {
    qint64 id = 0;
    int channels = 0;
    int intervalSeconds = 0;
    int records = 0;
    Conversion constants;  // the site's constants when it was linked
};

// A point of the series: one record of one download, kept small (ten years are half a
// million of them); its values are converted when asked for.
struct SeriesPoint {
    qint64 atUtc = 0;
    std::uint32_t download = 0;  // index in SiteSeries::downloads
    std::array<std::uint16_t, kHistoryChannels> raw{};
    bool gapBefore = false;  // the previous point is more than an interval earlier
    bool disputed = false;   // another download holds a different value at this instant
};

struct SiteSeries {
    int channels = 0;          // the most any of its downloads has
    bool withSeconds = false;  // some download's interval is below a minute
    // Per channel: some download's constants change its raw counts.
    std::array<bool, kHistoryChannels> converted{};
    std::vector<SeriesDownload> downloads;
    std::vector<SeriesPoint> points;
    int instants = 0;       // instants of its points: a disagreement's values count once
    int disagreements = 0;  // instants with more than one value

    int Channels(const SeriesPoint& point) const { return downloads[point.download].channels; }
    // Channel `channel` (1 ...) of `point` converted with its download's constants; 0 where
    // its download has fewer channels.
    double Value(const SeriesPoint& point, int channel) const {
        const SeriesDownload& download = downloads[point.download];
        if (channel > download.channels) return 0.0;
        return download.constants.Convert(channel,
                                          point.raw[static_cast<std::size_t>(channel - 1)]);
    }
};

// The series of `downloads` from their records, given in order of instant and, at one
// instant, in the order of `downloads`. A record is a point whose `download` is the index
// of its download and whose channels beyond the download's hold 0.
SiteSeries MergeSeries(std::vector<SeriesDownload> downloads, std::vector<SeriesPoint> records);

}  // namespace vkm
