#include "history/SeriesRecords.h"

#include <QSqlQuery>
#include <algorithm>

#include "history/SqlTransaction.h"

namespace vkm {
namespace {

QString RecordsOfDownload(int channels) {
    QString columns;
    for (int c = 1; c <= channels; ++c) columns += QStringLiteral(", raw%1").arg(c);
    return QStringLiteral(
               "SELECT at_utc%1 FROM records"
               " WHERE download_id = ? AND at_utc >= ? AND at_utc <= ?"
               " ORDER BY at_utc")
        .arg(columns);
}

void AppendRecords(QSqlQuery& query, std::uint32_t download, int channels,
                   std::vector<SeriesPoint>& points) {
    SeriesPoint point;
    point.download = download;
    while (query.next()) {
        point.atUtc = query.value(0).toLongLong();
        for (int c = 1; c <= channels; ++c)
            point.raw[static_cast<std::size_t>(c - 1)] =
                static_cast<std::uint16_t>(query.value(c).toLongLong());
        points.push_back(point);
    }
}

}  // namespace

std::vector<SeriesPoint> ReadSeriesRecords(QSqlDatabase& db,
                                           const std::vector<SeriesDownload>& downloads,
                                           int channels, qint64 fromUtc, qint64 toUtc) {
    std::size_t expected = 0;
    for (const SeriesDownload& download : downloads)
        expected += static_cast<std::size_t>(download.records);
    std::vector<SeriesPoint> points;
    points.reserve(expected);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Prepare(query, RecordsOfDownload(channels));
    const auto byInstant = [](const SeriesPoint& a, const SeriesPoint& b) {
        return a.atUtc < b.atUtc;
    };
    for (std::size_t d = 0; d < downloads.size(); ++d) {
        query.bindValue(0, downloads[d].id);
        query.bindValue(1, fromUtc);
        query.bindValue(2, toUtc);
        Exec(query);
        const auto start = static_cast<std::ptrdiff_t>(points.size());
        AppendRecords(query, static_cast<std::uint32_t>(d), channels, points);
        query.finish();
        // Downloads mostly follow each other; one that overlaps an earlier one is merged
        // in, after the earlier one's records at the same instants.
        const auto middle = points.begin() + start;
        if (middle != points.begin() && middle != points.end() && byInstant(*middle, *(middle - 1)))
            std::inplace_merge(points.begin(), middle, points.end(), byInstant);
    }
    return points;
}

}  // namespace vkm
