#pragma once
// Where the history lives: a SQLite file (the default, in the user's data folder beside the
// archive) or a PostgreSQL database named by a connection string. A password is never part
// of it: the server's password comes from libpq's own means (~/.pgpass, PGPASSWORD, a
// service file), so it is neither stored nor shown.
#include <QString>
#include <optional>

namespace vkm {

struct HistoryTarget {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString sqlitePath;  // Sqlite
    // Postgres: what QPSQL passes to libpq; empty fields take libpq's defaults.
    QString host;  // a name, an address or a socket folder
    int port = -1;
    QString database;
    QString user;
    QString options;  // further libpq keywords, "key=value;key=value"

    // For messages: the file, or the server and database without any secret.
    QString Describe() const;
};

// The libpq keywords a connection to `target` is made with: its own options, and a connect
// timeout of 10 s and TCP keepalives where they set none.
QString ConnectOptions(const HistoryTarget& target);

// The history's connection string kept in "VKMHistorie.set" in the program's folder (its
// first line, UTF-8), beside VKM.set; empty when there is none.
QString ReadHistoryLocation(const QString& programDir);
// Replaces that file with `location` as its one line (an empty file for the default).
// Empty on success, else the path and the system's reason.
QString WriteHistoryLocation(const QString& programDir, const QString& location);

// `text` names a PostgreSQL server ("postgresql://" or "postgres://", in any letter case).
bool IsServerLocation(const QString& text);

// The SQLite file of the user: the application's data folder + "historie.sqlite".
QString DefaultHistoryPath();

struct HistoryTargetParse {
    std::optional<HistoryTarget> target;
    QString error;  // in Czech when `target` is empty
};

// Reads `text`: empty means the default file; "postgresql://[user@][host][:port]/database
// [?key=value&...]" (also "postgres://") a server, "options" only with "-cname=value"
// settings; anything else the path of a SQLite file.
// A password in the string is refused.
HistoryTargetParse ParseHistoryTarget(const QString& text);

}  // namespace vkm
