#include "history/RecordInsertion.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "data/DownloadRecords.h"
#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// Bound values per statement for SQLite: below its oldest limit of 999, and few enough that
// preparing the statement stays cheap (SQLite looks its value names up one after another).
constexpr int kSqliteValuesPerStatement = 256;
// Records per statement for PostgreSQL, whose arrays have no such limit.
constexpr int kPostgresRecordsPerStatement = 8192;

// The records of a download counted from 1, oldest first, with their instants.
struct Records {
    const DownloadStore& store;
    int count = RecordCount(store);
    int channels = store.DataChannelCount;
    qint64 newestUtc = store.RefInstant.toSecsSinceEpoch();

    qint64 AtUtc(int record) const {
        return newestUtc - static_cast<qint64>(count - record) * store.IntervalSeconds;
    }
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
                query.bindValue(*name++, RecordReading(records.store, r, c));
        }
        Exec(query);
        if (progress) progress(first + rows - 1);
    }
}

// Array literals "{1,2,3}" of the instants and of each channel's readings.
QStringList ArrayTexts(const Records& records, int first, int rows) {
    QStringList arrays;
    QString instants = QStringLiteral("{");
    for (int r = first; r < first + rows; ++r) instants += QString::number(records.AtUtc(r)) + u',';
    arrays << instants.left(instants.size() - 1) + u'}';
    for (int c = 1; c <= records.channels; ++c) {
        QString readings = QStringLiteral("{");
        for (int r = first; r < first + rows; ++r)
            readings += QString::number(RecordReading(records.store, r, c)) + u',';
        arrays << readings.left(readings.size() - 1) + u'}';
    }
    return arrays;
}

void InsertByPostgresArrays(QSqlDatabase& db, qint64 downloadId, const Records& records,
                            const ImportProgress& progress) {
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("INSERT INTO records (%1) SELECT ?, t.* FROM unnest("
                                  "CAST(? AS BIGINT[])%2) AS t")
                       .arg(Columns(records.channels),
                            QStringLiteral(", CAST(? AS INTEGER[])").repeated(records.channels)));
    for (int first = 1; first <= records.count; first += kPostgresRecordsPerStatement) {
        const int rows = std::min(kPostgresRecordsPerStatement, records.count - first + 1);
        query.addBindValue(downloadId);
        for (const QString& array : ArrayTexts(records, first, rows)) query.addBindValue(array);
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
