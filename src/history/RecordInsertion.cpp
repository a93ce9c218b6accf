#include "history/RecordInsertion.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <string>

#include "data/DownloadRecords.h"
#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// Bound values per statement for SQLite: below its oldest limit of 999, and few enough that
// preparing the statement stays cheap (SQLite looks its value names up one after another).
constexpr int kSqliteValuesPerStatement = 256;
// Records per statement for PostgreSQL, whose arrays have no such limit: a logger's full
// memory (32,767 readings) goes in one statement, as a statement costs a round trip.
constexpr int kPostgresRecordsPerStatement = 32768;

// The records of a download counted from 1, oldest first, at the download's instants.
struct Records {
    const DownloadStore& store;
    int count = RecordCount(store);
    int channels = store.DataChannelCount;

    qint64 AtUtc(int record) const { return RecordUtc(store, record); }
    int Reading(int record, int channel) const { return RecordReading(store, record, channel); }
};

QString Columns(int channels) {
    QString columns = QStringLiteral("download_id, at_utc");
    for (int c = 1; c <= channels; ++c) columns += QStringLiteral(", raw%1").arg(c);
    return columns;
}

// The names of `count` values. Values are bound by name: Qt names a positional value anew
// for every bind, which costs more than storing it.
QStringList ValueNames(int count) {
    QStringList names;
    for (int v = 0; v < count; ++v) names << QStringLiteral(":v%1").arg(v);
    return names;
}

// "INSERT INTO records (...) SELECT :d, * FROM (VALUES (:v0, ...), ...)" for `rows`
// records: the download once, each record's instant and readings.
QString ValuesInsert(int rows, int channels, const QStringList& names) {
    QStringList rowList;
    for (int r = 0; r < rows; ++r)
        rowList << u'(' + names.mid(r * (1 + channels), 1 + channels).join(u", ") + u')';
    return QStringLiteral("INSERT INTO records (%1) SELECT :d, * FROM (VALUES %2)")
        .arg(Columns(channels), rowList.join(u','));
}

void InsertBySqliteRows(QSqlDatabase& db, qint64 downloadId, const Records& records,
                        const ImportProgress& progress) {
    const int perStatement = (kSqliteValuesPerStatement - 1) / (1 + records.channels);
    const QStringList names = ValueNames(perStatement * (1 + records.channels));
    QSqlQuery full(db);
    Prepare(full, ValuesInsert(perStatement, records.channels, names));
    for (int first = 1; first <= records.count; first += perStatement) {
        const int rows = std::min(perStatement, records.count - first + 1);
        QSqlQuery shorter(db);
        QSqlQuery& query = rows == perStatement ? full : shorter;
        if (rows != perStatement) Prepare(shorter, ValuesInsert(rows, records.channels, names));
        query.bindValue(QStringLiteral(":d"), downloadId);
        auto name = names.cbegin();
        for (int r = first; r < first + rows; ++r) {
            query.bindValue(*name++, records.AtUtc(r));
            for (int c = 1; c <= records.channels; ++c)
                query.bindValue(*name++, records.Reading(r, c));
        }
        Exec(query);
        if (progress) progress(first + rows - 1);
    }
}

// An array literal of one channel's readings in records `first` ... `first + rows - 1`:
// "{1,3}".
QString ChannelArray(const Records& records, int first, int rows, int channel) {
    std::string text = "{";
    char digits[12];
    for (int r = first; r < first + rows; ++r) {
        if (r > first) text += ',';
        text.append(digits,
                    std::to_chars(digits, digits + sizeof digits, records.Reading(r, channel)).ptr);
    }
    text += '}';
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Takes the download, the first record's instant, the interval and an array per channel;
// the instants follow from the records' places, so only readings travel.
QString UnnestInsert(int channels) {
    QStringList arrays;
    QStringList names;
    for (int c = 1; c <= channels; ++c) {
        arrays << QStringLiteral("CAST(? AS INTEGER[])");
        names << QStringLiteral("raw%1").arg(c);
    }
    return QStringLiteral(
               "INSERT INTO records (%1) SELECT ?, ? + (t.n - 1) * ?, t.%2"
               " FROM unnest(%3) WITH ORDINALITY AS t(%4, n)")
        .arg(Columns(channels), names.join(QStringLiteral(", t.")), arrays.join(u", "),
             names.join(u", "));
}

void InsertByPostgresArrays(QSqlDatabase& db, qint64 downloadId, const Records& records,
                            const ImportProgress& progress) {
    QSqlQuery query(db);
    // The commit is as durable as the server's own synchronous_commit (a team may set it
    // in the connection string's options).
    Prepare(query, UnnestInsert(records.channels));
    for (int first = 1; first <= records.count; first += kPostgresRecordsPerStatement) {
        const int rows = std::min(kPostgresRecordsPerStatement, records.count - first + 1);
        query.addBindValue(downloadId);
        query.addBindValue(records.AtUtc(first));
        query.addBindValue(records.store.IntervalSeconds);
        for (int c = 1; c <= records.channels; ++c)
            query.addBindValue(ChannelArray(records, first, rows, c));
        Exec(query);
        if (progress) progress(first + rows - 1);
    }
}

}  // namespace

void InsertRecords(QSqlDatabase& db, qint64 downloadId, const DownloadStore& store,
                   const ImportProgress& progress) {
    const Records records{store};
    if (db.driverName() == u"QPSQL") {
        InsertByPostgresArrays(db, downloadId, records, progress);
    } else {
        InsertBySqliteRows(db, downloadId, records, progress);
    }
}

}  // namespace vkm
