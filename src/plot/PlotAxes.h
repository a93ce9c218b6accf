#pragma once
// Where the plot's axes get their marks and what the marks read.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace vkm {

struct AxisTick {
    double at = 0.0;  // time in ms since the epoch, or value
    QString label;
    QString dateLabel;  // time axis: the local date under the first mark and where it changes
};

// Marks on the time axis from `from` to `to` (ms since the epoch), at least `minSpacing`
// pixels apart on an axis `pixels` wide, on round steps of local time (1 s ... 7 days, then
// the first days of 1 ... 240 months).
std::vector<AxisTick> TimeTicks(double from, double to, int pixels, int minSpacing);

// Marks on a value axis from `low` to `high`, at least `minSpacing` pixels apart on an axis
// `pixels` high, on steps of 1, 2 or 5 times a power of ten; a point as decimal separator.
std::vector<AxisTick> ValueTicks(double low, double high, int pixels, int minSpacing);

// A value as the plot shows it under the pointer: three decimals, or a whole raw count.
QString ValueText(double value, bool converted);

// A local date and time as the plot shows it: "7.3.2024 09:05:00".
QString TimeText(qint64 msecsSinceEpoch);

}  // namespace vkm
