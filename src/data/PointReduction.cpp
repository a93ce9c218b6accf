/*
 * Thins a long line to a few points per pixel column before it is drawn. ReducePoints cuts the
 * series to the visible range plus a neighbour on either side, returns it whole if it is short
 * enough, and otherwise walks it column by column, letting a Column gather the points to keep.
 * Both vectors must have the same length, and the times must ascend, since the range and the
 * column ends are found by binary search.
 */
#include "data/PointReduction.h"

#include <algorithm>
#include <cmath>

namespace vkm {
namespace {

constexpr int kPointsPerColumn = 4;

// First, lowest, highest and last point of one column, each once, in time order; and a
// gap (NaN) within it, so that the line still breaks there.
class Column {
  public:
    // Holds indexes rather than values, all starting at the first point, so a column of a single
    // point is already valid.
    Column(std::size_t first, const std::vector<double>& values)
        : first_(first), low_(first), high_(first), last_(first), gap_(NoGap()) {
        if (std::isnan(values[first])) gap_ = first;
    }

    void Add(std::size_t i, const std::vector<double>& values) {
        if (std::isnan(values[i])) {
            gap_ = i;
        } else {
            // Comparisons with NaN are false, so a column that begins with a gap would never take
            // a real value as its extreme without the isnan test.
            if (std::isnan(values[low_]) || values[i] < values[low_]) low_ = i;
            if (std::isnan(values[high_]) || values[i] > values[high_]) high_ = i;
        }
        last_ = i;
    }

    void AppendTo(std::vector<QPointF>& points, const std::vector<qint64>& times,
                  const std::vector<double>& values) const {
        // Without a gap first_ stands in and is dropped as a duplicate. Sorting indexes gives time
        // order, and with a gap up to five points remain.
        std::size_t picked[] = {first_, low_, high_, last_, gap_ == NoGap() ? first_ : gap_};
        std::sort(std::begin(picked), std::end(picked));
        const std::size_t* end = std::unique(std::begin(picked), std::end(picked));
        for (const std::size_t* i = std::begin(picked); i != end; ++i)
            points.emplace_back(static_cast<double>(times[*i]), values[*i]);
    }

  private:
    static constexpr std::size_t NoGap() { return static_cast<std::size_t>(-1); }
    std::size_t first_, low_, high_, last_, gap_;
};

}  // namespace

std::vector<QPointF> ReducePoints(const std::vector<qint64>& times,
                                  const std::vector<double>& values, double from, double to,
                                  int columns) {
    std::vector<QPointF> points;
    if (times.empty() || columns < 1 || !(to > from)) return points;
    // The visible points and one on either side.
    const auto before = std::lower_bound(times.begin(), times.end(), from,
                                         [](qint64 t, double x) { return t < x; });
    const auto after =
        std::upper_bound(times.begin(), times.end(), to, [](double x, qint64 t) { return x < t; });
    // lower_bound finds the first time not before `from`, and one step back adds the neighbour.
    // With times 0, 10, 20, 30 and the range 12 to 18, begin is 1 and end is 3, which keeps 10 and
    // 20.
    const std::size_t begin =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, before - times.begin() - 1));
    const std::size_t end =
        std::min(times.size(), static_cast<std::size_t>(after - times.begin()) + 1);

    if (end - begin <= static_cast<std::size_t>(kPointsPerColumn * columns)) {
        for (std::size_t i = begin; i < end; ++i)
            points.emplace_back(static_cast<double>(times[i]), values[i]);
        return points;
    }
    points.reserve(static_cast<std::size_t>(kPointsPerColumn * (columns + 2)));
    const double perColumn = (to - from) / columns;
    auto columnOf = [&](qint64 time) {
        // floor rather than a plain cast, which rounds towards zero: a neighbour half a column
        // before `from` belongs to column -1, not to column 0.
        return static_cast<long long>(std::floor((static_cast<double>(time) - from) / perColumn));
    };
    // Times ascend, so a column's points follow each other: its end is found by halving
    // rather than by placing every point.
    for (std::size_t first = begin; first < end;) {
        const long long current = columnOf(times[first]);
        // The search starts one past `first`, so `next` is always greater and the loop advances
        // even for a column of one point.
        const auto beyond =
            std::partition_point(times.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                                 times.begin() + static_cast<std::ptrdiff_t>(end),
                                 [&](qint64 time) { return columnOf(time) == current; });
        const auto next = static_cast<std::size_t>(beyond - times.begin());
        Column column(first, values);
        for (std::size_t i = first + 1; i < next; ++i) column.Add(i, values);
        column.AppendTo(points, times, values);
        first = next;
    }
    return points;
}

}  // namespace vkm
