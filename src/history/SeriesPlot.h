#pragma once
// What the plot "Graf" draws of a site's history: every point of its series, converted
// with its download's constants, and a break in the line at every gap.
#include "data/PlotSeries.h"
#include "history/SiteSeries.h"

namespace vkm {

PlotSeries HistoryPlotSeries(const SiteSeries& series);

}  // namespace vkm
