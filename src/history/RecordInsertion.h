#pragma once
// The records of a download going into the table "records", in batches: many rows per
// statement for SQLite, an array per channel unnested by the server for PostgreSQL. Values
// are bound.
#include <QSqlDatabase>
#include <functional>

#include "data/DownloadStore.h"

namespace vkm {

// Told after every stored batch of records with how many are stored so far.
using ImportProgress = std::function<void(int records)>;

// Inserts the complete records of `store` for the download `downloadId`; a failure throws
// SqlFailure.
void InsertRecords(QSqlDatabase& db, qint64 downloadId, const DownloadStore& store,
                   const ImportProgress& progress);

}  // namespace vkm
