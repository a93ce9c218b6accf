/*
 * Turns a stored series into export records and writes them as CSV or DBF. LocalDaysRange makes
 * two local dates into the UTC bounds SeriesToExport reads with, and ExportSiteHistory hands the
 * series to the writers through SeriesRows, which gives the UTC instants as local time. An empty
 * series is told to the user and nothing is written.
 */
#include "history/HistoryExport.h"

#include <QTimeZone>
#include <limits>

#include "data/CsvExport.h"
#include "data/DbfExport.h"

namespace vkm {

LocalStamp SeriesRows::Stamp(int record) const {
    const qint64 atUtc = series_.points[static_cast<std::size_t>(record - 1)].atUtc;
    // Asking the local clock per record costs more than writing it; its offset changes
    // only at the zone's transitions, so it is looked up again only past one.
    if (atUtc < offsetFrom_ || atUtc >= offsetUntil_) {
        // Both bounds start at 0, so the first call comes here whatever its instant. The range
        // begins at the instant asked for, not at the last transition, so an earlier record is
        // looked up anew.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime at = QDateTime::fromSecsSinceEpoch(atUtc, Qt::UTC);
        offset_ = zone.offsetFromUtc(at);
        offsetFrom_ = atUtc;
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        offsetUntil_ = next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::max();
    }
    // The local clock's reading counted in seconds since its own 1970-01-01 00:00.
    constexpr qint64 kDay = 86400;
    constexpr qint64 kJulianDayOf1970 = 2440588;
    const qint64 local = atUtc + offset_;
    // The remainder of a negative number is negative in C++, hence the second step. For local =
    // -3600 it gives 82800, and days becomes (-3600 - 82800) / 86400 = -1: 23:00 on 1969-12-31.
    const qint64 seconds = (local % kDay + kDay) % kDay;
    const qint64 days = (local - seconds) / kDay;
    return {QDate::fromJulianDay(kJulianDayOf1970 + days),
            QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds * 1000))};
}

double SeriesRows::Value(int record, int channel) const {
    return series_.Value(series_.points[static_cast<std::size_t>(record - 1)], channel);
}

UtcRange LocalDaysRange(const QDate& from, const QDate& to) {
    UtcRange range{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    if (from.isValid()) range.from = from.startOfDay().toSecsSinceEpoch();
    // The end is inclusive: the last second before the next local day starts. Going by the next
    // day's start keeps it right on days of 23 or 25 hours.
    if (to.isValid()) range.to = to.addDays(1).startOfDay().toSecsSinceEpoch() - 1;
    return range;
}

namespace {

// False after telling the user when `series` has no records to write.
bool HasRecords(const SiteSeries& series, const QString& objekt, Messages& messages) {
    if (!series.points.empty()) return true;
    messages.Info(
        QStringLiteral("Historie objektu %1 nemá v tomto období žádné záznamy.").arg(objekt));
    return false;
}

}  // namespace

std::optional<SiteSeries> SeriesToExport(HistoryStore& history, const QString& objekt,
                                         const UtcRange& range, Messages& messages) {
    auto series = history.Series(objekt, range.from, range.to);
    if (!series) {
        messages.Info(
            QStringLiteral("Historii objektu %1 nelze přečíst: %2").arg(objekt, history.Error()));
        return std::nullopt;
    }
    if (!HasRecords(*series, objekt, messages)) return std::nullopt;
    return series;
}

bool ExportSiteHistory(const SiteSeries& series, const QString& objekt, const QString& path,
                       Messages& messages, DataView& view) {
    if (!HasRecords(series, objekt, messages)) return false;
    // The rows only refer to the series, which has to outlive them.
    const SeriesRows rows(series);
    const bool written = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                             ? ExportCsv(path, rows, messages, view)
                             : ExportDbf(path, rows, messages, view);
    view.HideGauge();
    return written;
}

}  // namespace vkm
