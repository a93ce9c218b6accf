#include "history/HistorySchema.h"

#include <QSqlQuery>
#include <QStringList>
#include <utility>
#include <vector>

#include "history/SqlTransaction.h"

namespace vkm {
namespace {

enum class Servers { Both, PostgresOnly };

struct Statement {
    Statement(QString statement, Servers on = Servers::Both)  // NOLINT: a step lists texts
        : text(std::move(statement)), servers(on) {}
    QString text;
    Servers servers;
};

using Step = std::vector<Statement>;

// "{id}" stands for the generated key column, which the two servers spell differently;
// "{records}" lets SQLite keep the records in their key's order alone.
// A record keeps the raw reading of each channel the download has (raw1 ... raw8).
const std::vector<Step>& Migrations() {
    static const std::vector<Step> steps = {
        // 0 -> 1
        {
            QStringLiteral("CREATE TABLE history_schema (version INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO history_schema (version) VALUES (0)"),
            QStringLiteral("CREATE TABLE sites (id {id}, objekt TEXT NOT NULL UNIQUE)"),
            QStringLiteral("CREATE TABLE downloads ("
                           " id {id},"
                           " identity TEXT NOT NULL UNIQUE,"
                           " source TEXT NOT NULL,"
                           " logger_type INTEGER NOT NULL,"
                           " channels INTEGER NOT NULL,"
                           " interval_seconds INTEGER NOT NULL,"
                           " reference_utc BIGINT NOT NULL,"
                           " reference_offset INTEGER NOT NULL,"
                           " complete INTEGER NOT NULL,"
                           " expected_count INTEGER NOT NULL,"
                           " received_count INTEGER NOT NULL,"
                           " record_count INTEGER NOT NULL,"
                           " archive_name TEXT NOT NULL,"
                           " imported_utc BIGINT NOT NULL)"),
            QStringLiteral("CREATE TABLE records ("
                           " download_id BIGINT NOT NULL REFERENCES downloads (id)"
                           "  ON DELETE CASCADE,"
                           " at_utc BIGINT NOT NULL,"
                           " raw1 INTEGER, raw2 INTEGER, raw3 INTEGER, raw4 INTEGER,"
                           " raw5 INTEGER, raw6 INTEGER, raw7 INTEGER, raw8 INTEGER,"
                           " PRIMARY KEY (download_id, at_utc)){records}"),
            QStringLiteral("CREATE TABLE site_links ("
                           " download_id BIGINT PRIMARY KEY REFERENCES downloads (id)"
                           "  ON DELETE CASCADE,"
                           " site_id BIGINT NOT NULL REFERENCES sites (id),"
                           " linked_utc BIGINT NOT NULL)"),
            QStringLiteral("CREATE INDEX site_links_by_site ON site_links (site_id)"),
            // The constants a linked download was converted with: value = raw / gain + shift.
            QStringLiteral("CREATE TABLE link_constants ("
                           " download_id BIGINT NOT NULL REFERENCES site_links (download_id)"
                           "  ON DELETE CASCADE,"
                           " channel INTEGER NOT NULL,"
                           " gain DOUBLE PRECISION NOT NULL,"
                           " shift DOUBLE PRECISION NOT NULL,"
                           " PRIMARY KEY (download_id, channel))"),
        },
        // 1 -> 2: PostgreSQL checked every record's reference to its download, which took
        // most of an import's time. A download's records are written only with it, in its
        // transaction, and downloads are never deleted.
        {
            {QStringLiteral("ALTER TABLE records"
                            " DROP CONSTRAINT IF EXISTS records_download_id_fkey"),
             Servers::PostgresOnly},
        },
        // 2 -> 3: each download keeps its first and last record's instant, so that sites
        // are counted from the downloads' rows; the archive files a sync took in whole are
        // listed, so that the next sync reads only what is new or changed.
        {
            QStringLiteral("CREATE TABLE synced_files ("
                           " name TEXT NOT NULL,"
                           " size BIGINT NOT NULL,"
                           " modified_ms BIGINT NOT NULL,"
                           " PRIMARY KEY (name, size, modified_ms))"),
            QStringLiteral("ALTER TABLE downloads ADD COLUMN first_utc BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE downloads ADD COLUMN last_utc BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("UPDATE downloads SET"
                           " first_utc = COALESCE((SELECT MIN(r.at_utc) FROM records r"
                           "  WHERE r.download_id = downloads.id), 0),"
                           " last_utc = COALESCE((SELECT MAX(r.at_utc) FROM records r"
                           "  WHERE r.download_id = downloads.id), 0)"),
        },
    };
    return steps;
}

QString Dialect(QString statement, bool postgres) {
    return statement
        .replace(QStringLiteral("{id}"), postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                                  : QStringLiteral("INTEGER PRIMARY KEY"))
        .replace(QStringLiteral("{records}"),
                 postgres ? QString() : QStringLiteral(" WITHOUT ROWID"));
}

// One step, from version `from` to from + 1, unless another program took it meanwhile.
void RunStep(QSqlDatabase& db, int from) {
    if (HistorySchemaVersion(db) != from) return;
    QSqlQuery query(db);
    const bool postgres = db.driverName() == u"QPSQL";
    for (const Statement& statement : Migrations()[static_cast<std::size_t>(from)]) {
        if (statement.servers == Servers::Both || postgres)
            Exec(query, Dialect(statement.text, postgres));
    }
    Prepare(query, QStringLiteral("UPDATE history_schema SET version = ?"));
    query.addBindValue(from + 1);
    Exec(query);
}

}  // namespace

int HistorySchemaVersion(QSqlDatabase& db) {
    // PostgreSQL looks the table up on the session's search path, whatever schema that
    // names first.
    QSqlQuery query(db);
    Exec(query, db.driverName() == u"QPSQL"
                    ? QStringLiteral("SELECT to_regclass('history_schema') IS NOT NULL")
                    : QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master"
                                     " WHERE type = 'table' AND name = 'history_schema'"));
    if (!query.next() || !query.value(0).toBool()) return 0;
    Exec(query, QStringLiteral("SELECT version FROM history_schema"));
    if (!query.next()) throw SqlFailure{QSqlError({}, QStringLiteral("tabulka verzí je prázdná"))};
    return query.value(0).toInt();
}

QString PrepareHistorySchema(QSqlDatabase& db) {
    int found = 0;
    try {
        found = HistorySchemaVersion(db);
    } catch (const SqlFailure& failure) {
        return QStringLiteral("verzi tabulek historie nelze přečíst (%1)")
            .arg(DatabaseReason(failure.error));
    }
    if (found > kHistorySchemaVersion) {
        return QStringLiteral("databáze má novější verzi tabulek (%1), než tento program zná (%2)")
            .arg(found)
            .arg(kHistorySchemaVersion);
    }
    for (int from = found; from < kHistorySchemaVersion; ++from) {
        const QString error =
            RunInTransaction(db, [&](QSqlDatabase& inside) { RunStep(inside, from); });
        if (!error.isEmpty()) return error;
    }
    return {};
}

}  // namespace vkm
