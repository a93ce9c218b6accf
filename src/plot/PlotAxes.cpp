#include "plot/PlotAxes.h"

#include <QDateTime>
#include <array>
#include <cmath>

namespace vkm {
namespace {

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kSecondsPerDay = 86400;
constexpr std::array<qint64, 20> kTimeSteps = {
    1,   2,    5,    10,   15,    30,    60,    120,   300,       600,
    900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 2 * 86400, 7 * 86400};

qint64 TimeStep(double span, int pixels, int minSpacing) {
    const double fit = std::max(1, pixels / std::max(1, minSpacing));
    for (const qint64 step : kTimeSteps) {
        if (span / (static_cast<double>(step * kMsPerSecond)) <= fit) return step;
    }
    return kTimeSteps.back();
}

// The first mark at or after `from`: a whole multiple of `step` in local wall time
// (local midnight for whole days).
QDateTime FirstMark(double from, qint64 step) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::ceil(from)));
    if (step >= kSecondsPerDay) {
        QDateTime midnight(start.date(), QTime(0, 0));
        return midnight < start ? QDateTime(start.date().addDays(1), QTime(0, 0)) : midnight;
    }
    const qint64 startMs = start.toMSecsSinceEpoch();
    const qint64 offsetMs = start.offsetFromUtc() * kMsPerSecond;
    const qint64 stepMs = step * kMsPerSecond;
    const qint64 mark = (startMs + offsetMs + stepMs - 1) / stepMs * stepMs;
    return QDateTime::fromMSecsSinceEpoch(mark - offsetMs);
}

}  // namespace

std::vector<AxisTick> TimeTicks(double from, double to, int pixels, int minSpacing) {
    std::vector<AxisTick> ticks;
    if (!(to > from) || pixels <= 0) return ticks;
    const qint64 step = TimeStep(to - from, pixels, minSpacing);
    const QString format = step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    QDate shownDate;
    for (QDateTime mark = FirstMark(from, step);
         static_cast<double>(mark.toMSecsSinceEpoch()) <= to;
         mark = step >= kSecondsPerDay
                    ? QDateTime(mark.date().addDays(step / kSecondsPerDay), QTime(0, 0))
                    : mark.addSecs(step)) {
        AxisTick tick;
        tick.at = static_cast<double>(mark.toMSecsSinceEpoch());
        if (step < kSecondsPerDay) tick.label = mark.time().toString(format);
        if (mark.date() != shownDate || step >= kSecondsPerDay) {
            tick.dateLabel = mark.date().toString(QStringLiteral("d.M.yyyy"));
            shownDate = mark.date();
        }
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<AxisTick> ValueTicks(double low, double high, int pixels, int minSpacing) {
    std::vector<AxisTick> ticks;
    if (!(high > low) || pixels <= 0) return ticks;
    const double rough = (high - low) * std::max(1, minSpacing) / pixels;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10.0 * power;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step))));
    for (double n = std::ceil(low / step); n * step <= high; n += 1.0) {
        const double at = n * step;
        // No "-0" for a mark at zero.
        ticks.push_back({at, QString::number(at == 0.0 ? 0.0 : at, 'f', decimals), {}});
    }
    return ticks;
}

QString ValueText(double value, bool converted) {
    return QString::number(value, 'f', converted ? 3 : 0);
}

QString TimeText(qint64 msecsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch)
        .toString(QStringLiteral("d.M.yyyy HH:mm:ss"));
}

}  // namespace vkm
