#include "plot/PlotAxes.h"

#include <QDateTime>
#include <array>
#include <cmath>

namespace vkm {
namespace {

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kSecondsPerHour = 3600;
constexpr qint64 kSecondsPerDay = 86400;
constexpr std::array<qint64, 20> kTimeSteps = {
    1,   2,    5,    10,   15,    30,    60,    120,   300,       600,
    900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 2 * 86400, 7 * 86400};

// Beyond a week, marks go on the first days of months, so that they stay few over years.
constexpr std::array<int, 9> kMonthSteps = {1, 2, 3, 6, 12, 24, 60, 120, 240};
constexpr double kAverageMonthMs = 365.2425 / 12 * kSecondsPerDay * kMsPerSecond;

// A step of `seconds` of local wall time, or of `months` months.
struct TimeStep {
    qint64 seconds = 0;
    int months = 0;
};

TimeStep StepFor(double span, int pixels, int minSpacing) {
    const double fit = std::max(1, pixels / std::max(1, minSpacing));
    for (const qint64 step : kTimeSteps) {
        if (span / (static_cast<double>(step * kMsPerSecond)) <= fit) return {step, 0};
    }
    for (const int months : kMonthSteps) {
        if (span / (months * kAverageMonthMs) <= fit) return {0, months};
    }
    return {0, kMonthSteps.back()};
}

QDateTime LocalTimeOf(double ms) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::ceil(ms)));
}

bool Within(const QDateTime& mark, double from, double to) {
    const auto at = static_cast<double>(mark.toMSecsSinceEpoch());
    return at >= from && at <= to;
}

// Local midnights, every `days` days.
void AddDayMarks(double from, double to, qint64 days, std::vector<QDateTime>& marks) {
    const QDateTime start = LocalTimeOf(from);
    QDateTime mark(start.date(), QTime(0, 0));
    if (mark < start) mark = QDateTime(start.date().addDays(1), QTime(0, 0));
    for (; Within(mark, from, to); mark = QDateTime(mark.date().addDays(days), QTime(0, 0)))
        marks.push_back(mark);
}

// Local midnights starting the months whose number since year 0 is a multiple of `months`:
// quarters start in January, April, July and October.
void AddMonthMarks(double from, double to, int months, std::vector<QDateTime>& marks) {
    const QDate start = LocalTimeOf(from).date();
    const int first = (start.year() * 12 + start.month() - 1 + months - 1) / months * months;
    for (int month = first;; month += months) {
        const QDateTime mark(QDate(month / 12, month % 12 + 1, 1), QTime(0, 0));
        if (static_cast<double>(mark.toMSecsSinceEpoch()) > to) break;
        if (Within(mark, from, to)) marks.push_back(mark);
    }
}

// The hours of the day a local clock shows that are multiples of `hours`: across a change of
// the clock they stay on them (an hour the change skips gets no mark).
void AddHourMarks(double from, double to, int hours, std::vector<QDateTime>& marks) {
    const QDate last = LocalTimeOf(to).date();
    for (QDate day = LocalTimeOf(from).date(); day <= last; day = day.addDays(1)) {
        for (int hour = 0; hour < 24; hour += hours) {
            const QDateTime mark(day, QTime(hour, 0));
            if (mark.isValid() && mark.time() == QTime(hour, 0) && Within(mark, from, to))
                marks.push_back(mark);
        }
    }
}

// Multiples of `seconds` (less than an hour) in local wall time, from the first at or after
// `from`.
void AddSecondMarks(double from, double to, qint64 seconds, std::vector<QDateTime>& marks) {
    const QDateTime start = LocalTimeOf(from);
    const qint64 offsetMs = start.offsetFromUtc() * kMsPerSecond;
    const qint64 stepMs = seconds * kMsPerSecond;
    const qint64 first = (start.toMSecsSinceEpoch() + offsetMs + stepMs - 1) / stepMs * stepMs;
    for (QDateTime mark = QDateTime::fromMSecsSinceEpoch(first - offsetMs); Within(mark, from, to);
         mark = mark.addSecs(seconds))
        marks.push_back(mark);
}

// The marks from `from` to `to` at `step` of local wall time.
std::vector<QDateTime> MarkTimes(double from, double to, TimeStep timeStep) {
    std::vector<QDateTime> marks;
    const qint64 step = timeStep.seconds;
    if (timeStep.months > 0) {
        AddMonthMarks(from, to, timeStep.months, marks);
    } else if (step >= kSecondsPerDay) {
        AddDayMarks(from, to, step / kSecondsPerDay, marks);
    } else if (step >= kSecondsPerHour) {
        AddHourMarks(from, to, static_cast<int>(step / kSecondsPerHour), marks);
    } else {
        AddSecondMarks(from, to, step, marks);
    }
    return marks;
}

}  // namespace

std::vector<AxisTick> TimeTicks(double from, double to, int pixels, int minSpacing) {
    std::vector<AxisTick> ticks;
    if (!(to > from) || pixels <= 0) return ticks;
    const TimeStep step = StepFor(to - from, pixels, minSpacing);
    const bool withTime = step.months == 0 && step.seconds < kSecondsPerDay;
    const QString format = step.seconds < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    QDate shownDate;
    for (const QDateTime& mark : MarkTimes(from, to, step)) {
        AxisTick tick;
        tick.at = static_cast<double>(mark.toMSecsSinceEpoch());
        if (withTime) tick.label = mark.time().toString(format);
        if (mark.date() != shownDate || !withTime) {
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
