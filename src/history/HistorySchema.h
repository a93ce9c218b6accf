#pragma once
// The tables of the history and the steps that bring a database from any earlier version
// to the current one. A database of a newer version than this program knows is refused.
#include <QSqlDatabase>
#include <QString>

namespace vkm {

inline constexpr int kHistorySchemaVersion = 3;

// Brings `db` to the current version in one transaction per step; empty when done, else
// why not, in Czech. A new database gets every table.
QString PrepareHistorySchema(QSqlDatabase& db);

// The version `db` holds: 0 for a database without the history's tables. Throws SqlFailure
// when it cannot be read.
int HistorySchemaVersion(QSqlDatabase& db);

}  // namespace vkm
