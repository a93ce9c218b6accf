#pragma once
// A line of many points drawn no finer than the screen can show it.
#include <QPointF>
#include <QtGlobal>
#include <vector>

namespace vkm {

// The points of the line through (times[i], values[i]), times ascending, that matter when
// the time range [from, to] is drawn `columns` pixels wide: all of them when there are at
// most four per column, otherwise the first, lowest, highest and last of each column in
// time order, so the drawn line looks the same. The nearest point outside the range on
// either side is kept, so the line runs on to the edges. x is the time, y the value.
std::vector<QPointF> ReducePoints(const std::vector<qint64>& times,
                                  const std::vector<double>& values, double from, double to,
                                  int columns);

}  // namespace vkm
