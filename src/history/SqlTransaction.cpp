#include "history/SqlTransaction.h"

#include <QStringList>

namespace vkm {
namespace {

constexpr int kAttempts = 8;

// The codes of a clash with a concurrent transaction: PostgreSQL's SQLSTATEs and SQLite's
// result codes (QSQLITE reports SQLITE_BUSY and SQLITE_LOCKED as their numbers).
bool Transient(const QSqlError& error) {
    static const QStringList codes = {
        QStringLiteral("40001"),  // serialization_failure
        QStringLiteral("40P01"),  // deadlock_detected
        QStringLiteral("23505"),  // unique_violation: another importer was first
        QStringLiteral("42P07"),  // duplicate_table: another program made the tables
        QStringLiteral("5"),      // SQLITE_BUSY
        QStringLiteral("6"),      // SQLITE_LOCKED
    };
    return codes.contains(error.nativeErrorCode());
}

QString Reason(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return QStringLiteral("chyba databáze: ") + text.trimmed();
}

}  // namespace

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
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!db.transaction()) {
            last = db.lastError();
            if (Transient(last)) continue;
            return Reason(last);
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
        if (!Transient(last)) break;
    }
    return Reason(last);
}

}  // namespace vkm
