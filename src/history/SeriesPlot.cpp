#include "history/SeriesPlot.h"

#include <limits>

namespace vkm {

PlotSeries HistoryPlotSeries(const SiteSeries& series) {
    PlotSeries plot;
    const std::size_t size = series.points.size();
    plot.times.reserve(size);
    for (int c = 1; c <= series.channels; ++c) {
        PlotChannel channel;
        channel.number = c;
        channel.converted = series.converted[static_cast<std::size_t>(c - 1)];
        channel.values.reserve(size);
        plot.channels.push_back(std::move(channel));
    }
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
    for (const SeriesPoint& point : series.points) {
        const qint64 at = point.atUtc * 1000;
        if (point.gapBefore) {
            // Just after the last point before the gap.
            plot.times.push_back(plot.times.back() + 1);
            for (PlotChannel& channel : plot.channels) channel.values.push_back(kGap);
        }
        plot.times.push_back(at);
        for (PlotChannel& channel : plot.channels) {
            const bool has = channel.number <= series.Channels(point);
            channel.values.push_back(has ? series.Value(point, channel.number) : kGap);
        }
    }
    return plot;
}

}  // namespace vkm
