#pragma once
// Statements that throw on failure, and transactions that are tried again when a
// concurrent one got in the way (a serialization failure, a deadlock, a key another
// importer has just taken, a busy SQLite file, after a growing pause).
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace vkm {

struct SqlFailure {
    QSqlError error;
};

// The database's reason for `error`, in Czech context; never empty.
QString DatabaseReason(const QSqlError& error);

// Prepares, or runs the prepared or given statement; a failure throws SqlFailure.
void Prepare(QSqlQuery& query, const QString& statement);
void Exec(QSqlQuery& query);
void Exec(QSqlQuery& query, const QString& statement);

// Runs `work` in one transaction and commits it. Empty when committed; otherwise the
// reason, in Czech, with nothing of the work kept. Any other exception `work` throws rolls
// the transaction back and goes on.
QString RunInTransaction(QSqlDatabase& db, const std::function<void(QSqlDatabase&)>& work);

}  // namespace vkm
