// A team on one PostgreSQL server: technicians of the team role sharing one history, a
// role outside it told the server's reason, tables in a schema of their own, a connection
// the server ended made anew, and a server that takes the connection and never answers.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "history/HistoryStore.h"
#include "support/ScopedTimeZone.h"
#include "tests/history/Downloads.h"
#include "tests/history/HistoryBackend.h"
#include "tests/history/SilentPeer.h"

namespace vkm::test {
namespace {

// Runs HistoryStore against a real PostgreSQL server, with a new database for each test of the
// fixture; without a server these tests are skipped. Admin works beside the stores as superuser,
// changing roles, schemas and tables or cutting connections, and the tests then check what a store
// does next. ImportAndLink and Downloads are the common write and read: they put downloads under
// the one site ZDAR and count them there. The last test needs no server, as it connects to a local
// socket that never replies.
class TeamServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto server = TestServer();
        if (!server) GTEST_SKIP() << "no PostgreSQL server (run under with-postgres.sh)";
        server_ = *server;
        database_ = NewTestDatabase(server_);
    }

    // The test's database as the login role `user`.
    HistoryTarget As(const QString& user) const {
        // Host and kind stay those of the test server; only the login role and the database
        // differ.
        HistoryTarget target = server_;
        target.user = user;
        target.database = database_;
        return target;
    }

    // Runs `statements` as the server's superuser in `database`; the first column of the
    // last one's first row.
    QVariant Admin(const QString& database, const QStringList& statements) {
        // Declared outside the block so that it outlives the connection. The block destroys the
        // query and the handle before removeDatabase, which Qt requires: a connection still in use
        // there draws a warning and leaves its queries invalid.
        QVariant value;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "team-admin");
            admin.setHostName(server_.host);
            admin.setUserName(server_.user);
            admin.setDatabaseName(database);
            EXPECT_TRUE(admin.open()) << admin.lastError().text().toStdString();
            QSqlQuery query(admin);
            for (const QString& statement : statements) {
                EXPECT_TRUE(query.exec(statement))
                    << statement.toStdString() << ": " << query.lastError().text().toStdString();
            }
            // Statements such as CREATE ROLE give no rows, so the result is then an invalid
            // QVariant.
            if (query.isSelect() && query.next()) value = query.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("team-admin"));
        return value;
    }

    // Ends every connection to the test's database and waits until they are gone.
    void EndConnections() {
        // The timeout of 60000 ms makes pg_terminate_backend wait for each session to end, and
        // bool_and demands that all did. With no session to end, bool_and gives NULL, which reads
        // as false, so a store must be connected before each call. Admin's own session is in
        // "postgres" and so is not among those ended.
        EXPECT_EQ(Admin(QStringLiteral("postgres"),
                        {QStringLiteral("SELECT bool_and(pg_terminate_backend(pid, 60000))"
                                        " FROM pg_stat_activity WHERE datname = '%1'")
                             .arg(database_)})
                      .toBool(),
                  true);
    }

    // Each call in a test needs another start time, since a download already stored would come
    // back with added false. A failed ASSERT leaves only this helper, not the calling test.
    static void ImportAndLink(HistoryStore& history, qint64 firstUtc) {
        const ImportResult result = history.Import(*MakeDownload(firstUtc, 100, 600), {});
        ASSERT_TRUE(result.added) << result.error.toStdString();
        ASSERT_TRUE(history.LinkSite(result.downloadId, QStringLiteral("ZDAR"), {}, 2))
            << history.Error().toStdString();
    }

    // Gives -1 when the read fails or there is not exactly one site, so that no expected count can
    // match by accident.
    static int Downloads(HistoryStore& history) {
        const auto sites = history.Sites();
        EXPECT_TRUE(sites) << history.Error().toStdString();
        return sites && sites->size() == 1 ? sites->front().downloads : -1;
    }

    ScopedTimeZone zone_{"Europe/Prague"};
    HistoryTarget server_;
    QString database_;
};

// The set-up docs/history.md shows: the team's group role owns the database and everything in it,
// and each technician's sessions act as that role.
TEST_F(TeamServerTest, TechniciansOfTheTeamRoleShareOneHistoryAndMayUpgradeIt) {
    // Roles belong to the whole server, not to one database. Membership lets a technician act as
    // vkm_tym, and "SET role" does so at the start of each session, so tables novak creates belong
    // to the team and not to novak.
    Admin(QStringLiteral("postgres"), {QStringLiteral("CREATE ROLE vkm_tym NOLOGIN"),
                                       QStringLiteral("CREATE ROLE novak LOGIN IN ROLE vkm_tym"),
                                       QStringLiteral("CREATE ROLE svoboda LOGIN IN ROLE vkm_tym"),
                                       QStringLiteral("ALTER ROLE novak SET role = 'vkm_tym'"),
                                       QStringLiteral("ALTER ROLE svoboda SET role = 'vkm_tym'")});
    // From here on As() names this second database, owned by vkm_tym, instead of the one SetUp
    // made.
    database_ += QStringLiteral("_tym");
    Admin(QStringLiteral("postgres"),
          {QStringLiteral("CREATE DATABASE %1 OWNER vkm_tym").arg(database_)});
    {
        HistoryStore novak(As(QStringLiteral("novak")));
        ASSERT_TRUE(novak.IsOpen()) << novak.Error().toStdString();
        ImportAndLink(novak, kMonday);
    }
    // A newer program run by the other technician brings the tables up to date.
    Admin(database_, {QStringLiteral("UPDATE history_schema SET version = 2"),
                      QStringLiteral("ALTER TABLE downloads DROP COLUMN first_utc,"
                                     " DROP COLUMN last_utc"),
                      QStringLiteral("DROP TABLE synced_files")});
    // The tables now stand at version 2, so this opening has an upgrade to do. PostgreSQL lets
    // only an owner or a superuser alter a table, and svoboda counts as owner through vkm_tym.
    HistoryStore svoboda(As(QStringLiteral("svoboda")));
    ASSERT_TRUE(svoboda.IsOpen()) << svoboda.Error().toStdString();
    EXPECT_EQ(Downloads(svoboda), 1);
    ImportAndLink(svoboda, kMonday + 86400);
    HistoryStore novak(As(QStringLiteral("novak")));
    EXPECT_EQ(Downloads(novak), 2);
    // Both stores stay open while they take turns: svoboda's second download made 2, this one
    // makes 3, and svoboda's older connection has to see it.
    ImportAndLink(novak, kMonday + 2 * 86400);
    EXPECT_EQ(Downloads(svoboda), 3);
}

TEST_F(TeamServerTest, ARoleOutsideTheTeamIsToldTheServersReason) {
    {
        // Opening as the superuser first puts the tables in place under that role, so the stranger
        // meets tables it has no rights to.
        HistoryStore owner(As(server_.user));
        ASSERT_TRUE(owner.IsOpen()) << owner.Error().toStdString();
    }
    Admin(QStringLiteral("postgres"), {QStringLiteral("CREATE ROLE cizi LOGIN")});
    HistoryStore stranger(As(QStringLiteral("cizi")));
    EXPECT_FALSE(stranger.IsOpen());
    EXPECT_TRUE(stranger.Error().contains(u"verzi tabulek historie nelze přečíst"))
        << stranger.Error().toStdString();
    // The server's own words have to be in the message beside the program's Czech ones.
    EXPECT_TRUE(stranger.Error().contains(u"permission denied")) << stranger.Error().toStdString();
}

TEST_F(TeamServerTest, TablesLiveInTheSchemaTheSearchPathNamesFirst) {
    Admin(database_, {QStringLiteral("CREATE SCHEMA tym")});
    // The options are appended after arg() has run: inside the pattern, the "%3" of "%3D" would be
    // taken for the third place marker and replaced by the user name. Decoded, the option reads
    // -csearch_path=tym.
    const HistoryTargetParse parse =
        ParseHistoryTarget(QStringLiteral("postgresql:///%1?host=%2&user=%3")
                               .arg(database_, server_.host, server_.user) +
                           QStringLiteral("&options=-csearch_path%3Dtym"));
    ASSERT_TRUE(parse.target) << parse.error.toStdString();
    // The first round stores the download in a schema that was empty; the second connects anew and
    // must find the same tables, so the same download is not added again.
    for (const bool first : {true, false}) {
        HistoryStore history(*parse.target);
        ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
        EXPECT_EQ(history.Import(*MakeDownload(kMonday, 100, 600), {}).added, first);
    }
    EXPECT_EQ(Admin(database_, {QStringLiteral("SELECT COUNT(*) FROM tym.downloads")}).toInt(), 1);
    // to_regclass gives NULL for a table that does not exist, where naming it in a query would be
    // an error.
    EXPECT_TRUE(Admin(database_, {QStringLiteral("SELECT to_regclass('public.downloads') IS NULL")})
                    .toBool());
}

TEST_F(TeamServerTest, AConnectionTheServerEndedIsMadeAnewAndAFailureSaysWhy) {
    HistoryStore history(As(server_.user));
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    ImportAndLink(history, kMonday);

    EndConnections();
    // The first cut is met by a write, the second by a read, so both paths have to reconnect.
    ImportAndLink(history, kMonday + 86400);
    EndConnections();
    EXPECT_EQ(Downloads(history), 2);

    // Ended again, and the database takes no connections now: one attempt, and why not.
    EndConnections();
    // The setting only refuses new connections and leaves open sessions alone, so the sessions had
    // to be ended first. It holds for superusers too, which is why server_.user is turned away.
    Admin(QStringLiteral("postgres"),
          {QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(database_)});
    const ImportResult refused = history.Import(*MakeDownload(kMonday + 2 * 86400, 100, 600), {});
    EXPECT_EQ(refused.downloadId, 0);
    EXPECT_TRUE(refused.error.contains(u"spojení nelze obnovit")) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains(u"not currently accepting connections"))
        << refused.error.toStdString();
    // Called directly because Downloads() would report the failed read as a test failure.
    EXPECT_FALSE(history.Sites());
    EXPECT_TRUE(history.Error().contains(u"not currently accepting connections"))
        << history.Error().toStdString();
}

TEST(SilentServerTest, AServerThatTakesTheConnectionAndNeverAnswersIsGivenUp) {
    // Has to outlive the store: with the socket closed, the connection would be refused at once
    // instead of left waiting.
    const SilentPeer silent;
    HistoryTarget target;
    target.kind = HistoryTarget::Kind::Postgres;
    target.host = QStringLiteral("127.0.0.1");
    target.port = silent.Port();
    target.database = QStringLiteral("vkm");
    target.user = QStringLiteral("technik");
    const HistoryStore history(target);
    EXPECT_FALSE(history.IsOpen());
    EXPECT_TRUE(history.Error().contains(u"nelze otevřít")) << history.Error().toStdString();
    // Tells a wait that ran out from a connection refused outright, which would also leave the
    // store closed.
    EXPECT_TRUE(history.Error().contains(u"timeout")) << history.Error().toStdString();
}

}  // namespace
}  // namespace vkm::test
