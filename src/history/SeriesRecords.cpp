#include "history/SeriesRecords.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// A record comes as few 64-bit values: fetching a value through Qt costs more than SQLite
// spends on the whole record. A reading takes 12 bits (0-4095). The first value holds the
// instant above two readings, which leaves the instant 40 bits (17,000 years of seconds
// either way); each further value holds five readings. A lower channel takes lower bits.
constexpr int kReadingBits = 12;
constexpr int kReadingsWithInstant = 2;
constexpr int kReadingsPerValue = 5;

// The channels one value of a record holds, `first` to `last`.
struct HeldChannels {
    int first = 1;
    int last = 0;
};

// What each value of a record of `channels` channels holds.
std::vector<HeldChannels> ValuesOfRecord(int channels) {
    std::vector<HeldChannels> values = {{1, std::min(channels, kReadingsWithInstant)}};
    for (int first = kReadingsWithInstant + 1; first <= channels; first += kReadingsPerValue)
        values.push_back({first, std::min(channels, first + kReadingsPerValue - 1)});
    return values;
}

// " * CAST(4096 AS BIGINT)" to move a term above `readings` readings; cast so that
// PostgreSQL multiplies its 32-bit columns in 64 bits.
QString Above(int readings) {
    return QStringLiteral(" * CAST(%1 AS BIGINT)").arg(qint64{1} << (readings * kReadingBits));
}

// "at_utc * CAST(16777216 AS BIGINT) + raw2 * CAST(4096 AS BIGINT) + raw1".
QString PackedValue(const HeldChannels& held, bool withInstant) {
    QStringList terms;
    if (withInstant) terms << QStringLiteral("at_utc") + Above(kReadingsWithInstant);
    for (int c = held.last; c >= held.first; --c) {
        const QString raw = QStringLiteral("raw%1").arg(c);
        terms << (c == held.first ? raw : raw + Above(c - held.first));
    }
    return terms.join(QStringLiteral(" + "));
}

// Without `upTo` the records run to the newest, and no record is compared with an end. No
// order is asked for: a download's records come mostly in the order they were stored, and
// PostgreSQL's sort of them cost more than reading them; they are put in order here.
QString RecordsOfDownload(const std::vector<HeldChannels>& values, bool upTo) {
    QStringList columns;
    for (std::size_t v = 0; v < values.size(); ++v) columns << PackedValue(values[v], v == 0);
    return QStringLiteral(
               "SELECT %1 FROM records"
               " WHERE download_id = ? AND at_utc >= ?%2")
        .arg(columns.join(QStringLiteral(", ")),
             upTo ? QStringLiteral(" AND at_utc <= ?") : QString());
}

void Unpack(qint64 value, const HeldChannels& held, SeriesPoint& point) {
    constexpr qint64 kReadingMask = (qint64{1} << kReadingBits) - 1;
    for (int c = held.first; c <= held.last; ++c) {
        point.raw[static_cast<std::size_t>(c - 1)] =
            static_cast<std::uint16_t>((value >> ((c - held.first) * kReadingBits)) & kReadingMask);
    }
}

void AppendRecords(QSqlQuery& query, std::uint32_t download,
                   const std::vector<HeldChannels>& values, std::vector<SeriesPoint>& points) {
    SeriesPoint point;
    point.download = download;
    while (query.next()) {
        const qint64 first = query.value(0).toLongLong();
        point.atUtc = first >> (kReadingsWithInstant * kReadingBits);
        Unpack(first, values[0], point);
        for (std::size_t v = 1; v < values.size(); ++v)
            Unpack(query.value(static_cast<int>(v)).toLongLong(), values[v], point);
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
    int preparedChannels = -1;
    std::vector<HeldChannels> values;
    const bool upTo = toUtc < std::numeric_limits<qint64>::max();
    const auto byInstant = [](const SeriesPoint& a, const SeriesPoint& b) {
        return a.atUtc < b.atUtc;
    };
    for (std::size_t d = 0; d < downloads.size(); ++d) {
        const int channels = downloads[d].channels;
        if (channels != preparedChannels) {
            values = ValuesOfRecord(channels);
            Prepare(query, RecordsOfDownload(values, upTo));
            preparedChannels = channels;
        }
        query.bindValue(0, downloads[d].id);
        query.bindValue(1, fromUtc);
        if (upTo) query.bindValue(2, toUtc);
        Exec(query);
        const auto start = static_cast<std::ptrdiff_t>(points.size());
        AppendRecords(query, static_cast<std::uint32_t>(d), values, points);
        query.finish();
        const auto middle = points.begin() + start;
        if (!std::is_sorted(middle, points.end(), byInstant))
            std::sort(middle, points.end(), byInstant);
        // Downloads mostly follow each other; one that overlaps an earlier one is merged
        // in, after the earlier one's records at the same instants.
        if (middle != points.begin() && middle != points.end() && byInstant(*middle, *(middle - 1)))
            std::inplace_merge(points.begin(), middle, points.end(), byInstant);
    }
    return points;
}

}  // namespace vkm
