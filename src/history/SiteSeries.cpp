#include "history/SiteSeries.h"

#include <algorithm>

namespace vkm {

SeriesMerger::SeriesMerger(std::vector<SeriesDownload> downloads, std::size_t expectedRecords) {
    series_.downloads = std::move(downloads);
    for (std::size_t i = 0; i < series_.downloads.size(); ++i) {
        const SeriesDownload& download = series_.downloads[i];
        byId_[download.id] = static_cast<std::uint32_t>(i);
        series_.channels = std::max(series_.channels, download.channels);
        series_.withSeconds = series_.withSeconds || download.intervalSeconds < 60;
        for (int c = 1; c <= download.channels; ++c) {
            bool& converted = series_.converted[static_cast<std::size_t>(c - 1)];
            converted = converted || download.constants.Changes(c);
        }
    }
    series_.points.reserve(expectedRecords);
}

void SeriesMerger::Add(const SeriesRecord& record) {
    const auto found = byId_.find(record.downloadId);
    if (found == byId_.end()) return;
    const int interval = series_.downloads[found->second].intervalSeconds;
    SeriesPoint point{record.atUtc, found->second, record.raw};
    auto& points = series_.points;
    if (instantStart_ < points.size() && points[instantStart_].atUtc == point.atUtc) {
        const auto sameInstant = points.begin() + static_cast<std::ptrdiff_t>(instantStart_);
        const auto same = [&](const SeriesPoint& kept) {
            return kept.raw == point.raw && series_.Channels(kept) == series_.Channels(point);
        };
        if (std::any_of(sameInstant, points.end(), same)) return;
        if (!sameInstant->disputed) ++series_.disagreements;
        for (auto kept = sameInstant; kept != points.end(); ++kept) kept->disputed = true;
        point.disputed = true;
    } else {
        const int step = std::max(previousInterval_, interval);
        point.gapBefore = !points.empty() && point.atUtc - points.back().atUtc > step;
        instantStart_ = points.size();
    }
    previousInterval_ = interval;
    points.push_back(point);
}

}  // namespace vkm
