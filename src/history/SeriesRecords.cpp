#include "history/SeriesRecords.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// The readings of a record come packed three channels to a 64-bit value, 16 bits each:
// fetching a value costs more than the database spends on the whole record, so a record of
// two channels is read as two values instead of three.
constexpr int kChannelsPerPack = 3;
constexpr int kBitsPerReading = 16;

// Channels `first` to `first` + 2 (at most `channels`) as one value, channel `first` lowest:
// "raw3 * CAST(4294967296 AS BIGINT) + raw2 * CAST(65536 AS BIGINT) + raw1". The factors are
// cast so that PostgreSQL multiplies its 32-bit columns in 64 bits.
QString PackedReadings(int first, int channels) {
    const int last = std::min(channels, first + kChannelsPerPack - 1);
    QString packed;
    for (int c = last; c > first; --c) {
        packed += QStringLiteral("raw%1 * CAST(%2 AS BIGINT) + ")
                      .arg(c)
                      .arg(qint64{1} << ((c - first) * kBitsPerReading));
    }
    return packed + QStringLiteral("raw%1").arg(first);
}

// Without `upTo` the records run to the newest, and no record is compared with an end.
QString RecordsOfDownload(int channels, bool upTo) {
    QString columns;
    for (int first = 1; first <= channels; first += kChannelsPerPack)
        columns += QStringLiteral(", ") + PackedReadings(first, channels);
    return QStringLiteral(
               "SELECT at_utc%1 FROM records"
               " WHERE download_id = ? AND at_utc >= ?%2"
               " ORDER BY at_utc")
        .arg(columns, upTo ? QStringLiteral(" AND at_utc <= ?") : QString());
}

void Unpack(qint64 packed, int first, int channels, SeriesPoint& point) {
    const auto bits = static_cast<quint64>(packed);
    for (int c = first; c < first + kChannelsPerPack && c <= channels; ++c) {
        point.raw[static_cast<std::size_t>(c - 1)] =
            static_cast<std::uint16_t>(bits >> ((c - first) * kBitsPerReading));
    }
}

void AppendRecords(QSqlQuery& query, std::uint32_t download, int channels,
                   std::vector<SeriesPoint>& points) {
    SeriesPoint point;
    point.download = download;
    while (query.next()) {
        point.atUtc = query.value(0).toLongLong();
        int column = 1;
        for (int first = 1; first <= channels; first += kChannelsPerPack)
            Unpack(query.value(column++).toLongLong(), first, channels, point);
        points.push_back(point);
    }
}

}  // namespace

std::vector<SeriesPoint> ReadSeriesRecords(QSqlDatabase& db,
                                           const std::vector<SeriesDownload>& downloads,
                                           qint64 fromUtc, qint64 toUtc) {
    std::size_t expected = 0;
    for (const SeriesDownload& download : downloads)
        expected += static_cast<std::size_t>(download.records);
    std::vector<SeriesPoint> points;
    points.reserve(expected);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    int preparedChannels = 0;
    const bool upTo = toUtc < std::numeric_limits<qint64>::max();
    const auto byInstant = [](const SeriesPoint& a, const SeriesPoint& b) {
        return a.atUtc < b.atUtc;
    };
    for (std::size_t d = 0; d < downloads.size(); ++d) {
        const int channels = downloads[d].channels;
        if (channels != preparedChannels) {
            Prepare(query, RecordsOfDownload(channels, upTo));
            preparedChannels = channels;
        }
        query.bindValue(0, downloads[d].id);
        query.bindValue(1, fromUtc);
        if (upTo) query.bindValue(2, toUtc);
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
