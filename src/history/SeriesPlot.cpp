/*
 * Turns a merged site series into one time axis in milliseconds and a value list per channel,
 * matched index for index, with NaN where the line must break.
 */
#include "history/SeriesPlot.h"

#include <algorithm>
#include <limits>

namespace vkm {

PlotSeries HistoryPlotSeries(const SiteSeries& series) {
    const std::vector<SeriesPoint>& points = series.points;
    const auto gaps = static_cast<std::size_t>(std::count_if(
        points.begin(), points.end(), [](const SeriesPoint& point) { return point.gapBefore; }));
    PlotSeries plot;
    plot.times.reserve(points.size() + gaps);
    // MergeSeries leaves gapBefore unset on the first point, so back() has a time to read.
    for (const SeriesPoint& point : points) {
        // A gap is a time without values just after the last point before it.
        if (point.gapBefore) plot.times.push_back(plot.times.back() + 1);
        plot.times.push_back(point.atUtc * 1000);
    }
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
    for (int c = 1; c <= series.channels; ++c) {
        PlotChannel channel;
        channel.number = c;
        channel.converted = series.converted[static_cast<std::size_t>(c - 1)];
        channel.values.reserve(plot.times.size());
        // Repeats the gap steps of the time loop to keep both lists equally long; a missing
        // channel gets NaN, as Value would return 0.
        for (const SeriesPoint& point : points) {
            if (point.gapBefore) channel.values.push_back(kGap);
            channel.values.push_back(c <= series.Channels(point) ? series.Value(point, c) : kGap);
        }
        plot.channels.push_back(std::move(channel));
    }
    return plot;
}

}  // namespace vkm
