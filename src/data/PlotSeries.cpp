/*
 * Turns a download into arrays for the plot: one list of record times and, for each channel, a
 * list of values with the same indexes. The times are computed once and serve every channel.
 */
#include "data/PlotSeries.h"

#include "data/DownloadRecords.h"

namespace vkm {

PlotSeries BuildPlotSeries(const DownloadStore& store, const Conversion* conversion) {
    const int records = RecordCount(store);
    PlotSeries series;
    series.times.reserve(static_cast<std::size_t>(records));
    // The exports' instants, counted in UTC: no look-up of the local clock's rules per record.
    for (int r = 1; r <= records; ++r) series.times.push_back(RecordMSecs(store, r));

    for (int c = 1; c <= store.DataChannelCount; ++c) {
        PlotChannel channel;
        channel.number = c;
        // Decided once per channel; a null conversion, or one that leaves this channel unchanged,
        // gives raw counts.
        channel.converted = conversion && conversion->Changes(c);
        channel.values.reserve(static_cast<std::size_t>(records));
        for (int r = 1; r <= records; ++r) {
            const int raw = RecordReading(store, r, c);
            channel.values.push_back(channel.converted ? conversion->Convert(c, raw) : raw);
        }
        series.channels.push_back(std::move(channel));
    }
    return series;
}

}  // namespace vkm
