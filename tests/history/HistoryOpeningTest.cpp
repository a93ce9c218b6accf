// Where the history lives and what happens to a damaged SQLite file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/DownloadArchive.h"
#include "history/HistoryOpening.h"
#include "support/RecordingMessages.h"
#include "support/ScopedTimeZone.h"
#include "tests/history/Downloads.h"

namespace vkm::test {
namespace {

struct TargetCase {
    const char* text;
    bool accepted;
    HistoryTarget::Kind kind;
    const char* host;
    int port;
    const char* user;
    const char* database;
    const char* options;
};

TEST(HistoryTargetTest, ConnectionStringsAreReadAndPasswordsRefused) {
    using Kind = HistoryTarget::Kind;
    const TargetCase cases[] = {
        {"/data/h.sqlite", true, Kind::Sqlite, "", -1, "", "", ""},
        {"postgresql://tech@server:5433/vkm?sslmode=require", true, Kind::Postgres, "server", 5433,
         "tech", "vkm", "sslmode=require"},
        {"postgres:///vkm?host=/run/postgresql", true, Kind::Postgres, "/run/postgresql", -1, "",
         "vkm", ""},
        {"PostgreSQL://tech@server/vkm", true, Kind::Postgres, "server", -1, "tech", "vkm", ""},
        {"postgresql://tech:tajne@server/vkm", false, Kind::Postgres, "", -1, "", "", ""},
        // Wrong elsewhere too: the reason must not quote the address.
        {"postgresql://tech:tajne@ser ver/vkm", false, Kind::Postgres, "", -1, "", "", ""},
        {"postgresql://server:99999/vkm?sslkey=tajne", false, Kind::Postgres, "", -1, "", "", ""},
        {"postgresql://server/vkm?password=tajne", false, Kind::Postgres, "", -1, "", "", ""},
        {"postgresql://server/vkm?sslmode=require%20host=jinam", false, Kind::Postgres, "", -1, "",
         "", ""},
        // Server settings only, quoted for libpq whole.
        {"postgresql://server/vkm?options=-csearch_path%3Dtym%20-cstatement_timeout%3D0", true,
         Kind::Postgres, "server", -1, "", "vkm",
         "options='-csearch_path=tym -cstatement_timeout=0'"},
        {"postgresql://server/vkm?options=-csearch_path%3Dx'%20host%3Djinam", false, Kind::Postgres,
         "", -1, "", "", ""},
        {"postgresql://server/vkm?options=--single", false, Kind::Postgres, "", -1, "", "", ""},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.text);
        const HistoryTargetParse parse = ParseHistoryTarget(QString::fromUtf8(c.text));
        ASSERT_EQ(parse.target.has_value(), c.accepted) << parse.error.toStdString();
        EXPECT_FALSE(parse.error.contains(QStringLiteral("tajne")));
        if (!c.accepted) continue;
        const HistoryTarget& target = *parse.target;
        EXPECT_EQ(target.kind, c.kind);
        if (c.kind == Kind::Sqlite) {
            EXPECT_EQ(target.sqlitePath, QString::fromUtf8(c.text));
            continue;
        }
        EXPECT_EQ(target.host, QString::fromUtf8(c.host));
        EXPECT_EQ(target.port, c.port);
        EXPECT_EQ(target.user, QString::fromUtf8(c.user));
        EXPECT_EQ(target.database, QString::fromUtf8(c.database));
        EXPECT_EQ(target.options, QString::fromUtf8(c.options));
    }
    EXPECT_TRUE(ParseHistoryTarget({}).target->sqlitePath.endsWith(u"/historie.sqlite"));
}

TEST(HistoryTargetTest, EveryConnectionHasATimeoutAndKeepalivesUnlessItsStringSetsThem) {
    const QString defaults = QStringLiteral(
        "connect_timeout=10;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
        "keepalives_count=3;tcp_user_timeout=60000");
    const struct {
        const char* text;
        QString options;
    } cases[] = {
        {"postgresql://server/vkm", defaults},
        {"postgresql://server/vkm?sslmode=verify-full&connect_timeout=3&keepalives_idle=5",
         QStringLiteral("sslmode=verify-full;connect_timeout=3;keepalives_idle=5;keepalives=1;"
                        "keepalives_interval=10;keepalives_count=3;tcp_user_timeout=60000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const HistoryTargetParse parse = ParseHistoryTarget(QString::fromUtf8(c.text));
        ASSERT_TRUE(parse.target);
        EXPECT_EQ(ConnectOptions(*parse.target), c.options);
    }
}

HistoryTarget SqliteAt(const QString& path) {
    HistoryTarget target;
    target.sqlitePath = path;
    return target;
}

// Damage done to a history file: bytes that were never a database, or a history whose
// pages were overwritten.
void OverwriteWithText(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
}

void OverwritePages(const QString& path) {
    {
        HistoryStore history(SqliteAt(path));
        ASSERT_TRUE(history.Import(*MakeDownload(kMonday, 3000, 600), {}).added);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 8 * 4096);
    file.seek(2 * 4096);
    file.write(QByteArray(4 * 4096, '\xA5'));
}

TEST(HistoryOpeningTest, ADamagedFileIsMovedAsideAndTheHistoryRebuiltFromTheArchive) {
    ScopedTimeZone zone("Europe/Prague");
    for (const auto damage : {&OverwriteWithText, &OverwritePages}) {
        QTemporaryDir folder;
        const QString archive = folder.filePath(QStringLiteral("archiv/"));
        for (const int first : {0, 1000}) {
            const ArchiveCopy copy =
                WriteArchiveCopy(archive, *MakeDownload(kMonday + first * 600, 1500, 600));
            ASSERT_FALSE(copy.Path.isEmpty());
        }
        const QString path = folder.filePath(QStringLiteral("historie.sqlite"));
        damage(path);
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = damaged.readAll();
        damaged.close();

        RecordingMessages messages;
        const auto history = OpenHistory(SqliteAt(path), archive, messages);

        ASSERT_TRUE(history);
        ASSERT_EQ(messages.infos.size(), 1);
        EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("poškozená")));
        const QStringList aside =
            QDir(folder.path()).entryList({QStringLiteral("historie.sqlite.poskozena-*")});
        ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
        QFile kept(folder.filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damagedBytes);
        // The two archive copies overlap by 500 records.
        EXPECT_FALSE(history->Import(*MakeDownload(kMonday + 1000 * 600, 1500, 600), {}).added);
        EXPECT_FALSE(history->Import(*MakeDownload(kMonday, 1500, 600), {}).added);
    }
}

}  // namespace
}  // namespace vkm::test
