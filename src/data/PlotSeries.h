#pragma once
// What the plot draws of a download: every channel against the local time of its records.
#include <QtGlobal>
#include <vector>

#include "data/Conversion.h"
#include "data/DownloadStore.h"

namespace vkm {

struct PlotChannel {
    int number = 0;              // 1 ...
    bool converted = false;      // values converted with a site's constants, else raw counts
    std::vector<double> values;  // one per record, oldest first; NaN marks a gap, never joined
};

struct PlotSeries {
    std::vector<qint64> times;  // of every record, oldest first, in ms since the epoch
    std::vector<PlotChannel> channels;

    bool Empty() const { return times.empty(); }
};

// The complete records of the store, stamped as the exports stamp them. With `conversion`
// (a site with usable constants is chosen) the values are those of the DBF table; without
// it, and on channels the constants leave as they are, raw counts.
PlotSeries BuildPlotSeries(const DownloadStore& store, const Conversion* conversion);

}  // namespace vkm
