#include "history/SqlTransaction.h"

#include <QStringList>
#include <QThread>

namespace vkm {
namespace {

constexpr int kAttempts = 8;
// A busy SQLite file is tried again after 5 ms, then after a pause twice as long each
// time: under 1.3 s in all, beside the waits of the busy timeout itself.
constexpr unsigned long kFirstPauseMs = 5;

bool IsSqlite(const QSqlDatabase& db) {
    return db.driverName() == u"QSQLITE";
}

// SQLite's busy and locked results, extended codes too (517 SQLITE_BUSY_SNAPSHOT, 261
// SQLITE_BUSY_RECOVERY, 262 SQLITE_LOCKED_SHAREDCACHE ...): they keep the primary code in
// their low byte. The busy timeout does not wait for all of them.
bool SqliteBusy(const QSqlError& error) {
    bool number = false;
    const int primary = error.nativeErrorCode().toInt(&number) & 0xFF;
    return number && (primary == 5 || primary == 6);
}

// PostgreSQL's SQLSTATEs of a clash with a concurrent transaction.
bool PostgresClash(const QSqlError& error) {
    static const QStringList codes = {
        QStringLiteral("40001"),  // serialization_failure
        QStringLiteral("40P01"),  // deadlock_detected
        QStringLiteral("23505"),  // unique_violation: another importer was first
        QStringLiteral("42P07"),  // duplicate_table: another program made the tables
    };
    return codes.contains(error.nativeErrorCode());
}

bool Transient(const QSqlDatabase& db, const QSqlError& error) {
    return IsSqlite(db) ? SqliteBusy(error) : PostgresClash(error);
}

// Starts a transaction; why not, or no error. SQLite takes the write lock at once, so
// that a reader turned writer is never refused in the middle: the busy timeout waits for
// the lock instead.
QSqlError Begin(QSqlDatabase& db) {
    if (!IsSqlite(db)) return db.transaction() ? QSqlError() : db.lastError();
    QSqlQuery begin(db);
    begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
    return begin.lastError();
}

}  // namespace

QString DatabaseReason(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("spojení se serverem bylo přerušeno");
    return QStringLiteral("chyba databáze: ") + text;
}

void Prepare(QSqlQuery& query, const QString& statement) {
    if (!query.prepare(statement)) throw SqlFailure{query.lastError()};
}

void Exec(QSqlQuery& query) {
    if (!query.exec()) throw SqlFailure{query.lastError()};
}

void Exec(QSqlQuery& query, const QString& statement) {
    if (!query.exec(statement)) throw SqlFailure{query.lastError()};
}

QString RunInTransaction(QSqlDatabase& db, const std::function<void(QSqlDatabase&)>& work) {
    QSqlError last;
    unsigned long pauseMs = kFirstPauseMs;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (attempt > 1 && IsSqlite(db)) {
            QThread::msleep(pauseMs);
            pauseMs *= 2;
        }
        last = Begin(db);
        if (last.isValid()) {
            if (Transient(db, last)) continue;
            return DatabaseReason(last);
        }
        try {
            work(db);
            if (db.commit()) return {};
            last = db.lastError();
        } catch (const SqlFailure& failure) {
            last = failure.error;
        } catch (...) {
            db.rollback();
            throw;
        }
        db.rollback();
        if (!Transient(db, last)) break;
    }
    return DatabaseReason(last);
}

}  // namespace vkm
