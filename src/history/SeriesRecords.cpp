#include "history/SeriesRecords.h"

#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <map>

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

// The condition on the instants: without `upTo` the records run to the newest, and no
// record is compared with an end.
QString InRange(bool upTo) {
    return upTo ? QStringLiteral("at_utc >= ? AND at_utc <= ?") : QStringLiteral("at_utc >= ?");
}

// A download's records on SQLite, in the order of their key. No order is asked for.
QString RecordsOfDownload(const std::vector<HeldChannels>& values, bool upTo) {
    QStringList columns;
    for (std::size_t v = 0; v < values.size(); ++v) columns << PackedValue(values[v], v == 0);
    return QStringLiteral("SELECT %1 FROM records WHERE download_id = ? AND %2")
        .arg(columns.join(QStringLiteral(", ")), InRange(upTo));
}

// The records of every download in an array of ids, in one statement for PostgreSQL: a row
// per download with its place in the array and its records' values as one string of bytes,
// eight big-endian bytes a value. Rows of single values would each cost the client more
// than the server spends on them, and a statement per download a round trip. No order is
// asked for: sorting cost the server more than reading; the records are put in order here.
QString RecordsOfDownloads(const std::vector<HeldChannels>& values, bool upTo) {
    QStringList columns;
    for (std::size_t v = 0; v < values.size(); ++v)
        columns << QStringLiteral("int8send(%1)").arg(PackedValue(values[v], v == 0));
    return QStringLiteral(
               "SELECT d.n, (SELECT string_agg(%1, '') FROM records"
               " WHERE download_id = d.id AND %2)"
               " FROM unnest(CAST(? AS BIGINT[])) WITH ORDINALITY AS d(id, n)")
        .arg(columns.join(QStringLiteral(" || ")), InRange(upTo));
}

void Unpack(qint64 value, const HeldChannels& held, SeriesPoint& point) {
    constexpr qint64 kReadingMask = (qint64{1} << kReadingBits) - 1;
    for (int c = held.first; c <= held.last; ++c) {
        point.raw[static_cast<std::size_t>(c - 1)] =
            static_cast<std::uint16_t>((value >> ((c - held.first) * kReadingBits)) & kReadingMask);
    }
}

// The point of a record from its values, the first of which holds the instant.
template <typename ValueAt>
SeriesPoint RecordPoint(std::uint32_t download, const std::vector<HeldChannels>& values,
                        const ValueAt& valueAt) {
    SeriesPoint point;
    point.download = download;
    const qint64 first = valueAt(0);
    point.atUtc = first >> (kReadingsWithInstant * kReadingBits);
    Unpack(first, values[0], point);
    for (std::size_t v = 1; v < values.size(); ++v) Unpack(valueAt(v), values[v], point);
    return point;
}

// In order of instant and, at one instant, of download.
bool Earlier(const SeriesPoint& a, const SeriesPoint& b) {
    return a.atUtc != b.atUtc ? a.atUtc < b.atUtc : a.download < b.download;
}

// Puts a download's points, appended from `start`, in order among all before them.
void PlaceDownload(std::vector<SeriesPoint>& points, std::size_t start) {
    const auto middle = points.begin() + static_cast<std::ptrdiff_t>(start);
    if (!std::is_sorted(middle, points.end(), Earlier)) std::sort(middle, points.end(), Earlier);
    if (middle == points.begin() || middle == points.end() || !Earlier(*middle, *(middle - 1)))
        return;
    // Downloads mostly follow each other: one that overlaps earlier ones is merged in with
    // only the points it reaches back to.
    std::inplace_merge(std::upper_bound(points.begin(), middle, *middle, Earlier), middle,
                       points.end(), Earlier);
}

// The downloads' indices grouped by channel count: a group's records have the same values.
std::map<int, std::vector<std::uint32_t>> ByChannels(const std::vector<SeriesDownload>& downloads) {
    std::map<int, std::vector<std::uint32_t>> groups;
    for (std::size_t d = 0; d < downloads.size(); ++d)
        groups[downloads[d].channels].push_back(static_cast<std::uint32_t>(d));
    return groups;
}

void ReadFromSqlite(QSqlQuery& query, const std::vector<SeriesDownload>& downloads, qint64 fromUtc,
                    qint64 toUtc, bool upTo, std::vector<SeriesPoint>& points) {
    for (const auto& [channels, group] : ByChannels(downloads)) {
        const auto values = ValuesOfRecord(channels);
        Prepare(query, RecordsOfDownload(values, upTo));
        for (const std::uint32_t d : group) {
            query.bindValue(0, downloads[d].id);
            query.bindValue(1, fromUtc);
            if (upTo) query.bindValue(2, toUtc);
            Exec(query);
            const std::size_t start = points.size();
            while (query.next()) {
                points.push_back(RecordPoint(d, values, [&](std::size_t v) {
                    return query.value(static_cast<int>(v)).toLongLong();
                }));
            }
            query.finish();
            PlaceDownload(points, start);
        }
    }
}

// "{3,5,8}".
QString IdArray(const std::vector<SeriesDownload>& downloads,
                const std::vector<std::uint32_t>& group) {
    QStringList ids;
    for (const std::uint32_t d : group) ids << QString::number(downloads[d].id);
    return u'{' + ids.join(u',') + u'}';
}

void ReadFromPostgres(QSqlQuery& query, const std::vector<SeriesDownload>& downloads,
                      qint64 fromUtc, qint64 toUtc, bool upTo, std::vector<SeriesPoint>& points) {
    for (const auto& [channels, group] : ByChannels(downloads)) {
        const auto values = ValuesOfRecord(channels);
        const auto recordBytes = static_cast<qsizetype>(values.size() * sizeof(qint64));
        Prepare(query, RecordsOfDownloads(values, upTo));
        query.addBindValue(fromUtc);
        if (upTo) query.addBindValue(toUtc);
        query.addBindValue(IdArray(downloads, group));
        Exec(query);
        while (query.next()) {
            const std::uint32_t d = group.at(query.value(0).toULongLong() - 1);
            const QByteArray bytes = query.value(1).toByteArray();
            const std::size_t start = points.size();
            for (qsizetype at = 0; at + recordBytes <= bytes.size(); at += recordBytes) {
                const char* record = bytes.constData() + at;
                points.push_back(RecordPoint(d, values, [&](std::size_t v) {
                    return qFromBigEndian<qint64>(record + v * sizeof(qint64));
                }));
            }
            PlaceDownload(points, start);
        }
        query.finish();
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
    const bool upTo = toUtc < std::numeric_limits<qint64>::max();
    if (db.driverName() == u"QPSQL") {
        ReadFromPostgres(query, downloads, fromUtc, toUtc, upTo, points);
    } else {
        ReadFromSqlite(query, downloads, fromUtc, toUtc, upTo, points);
    }
    return points;
}

}  // namespace vkm
