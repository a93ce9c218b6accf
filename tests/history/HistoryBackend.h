#pragma once
// The history tests run on both servers: a SQLite file in a temporary folder, and a new
// database on the PostgreSQL server that with-postgres.sh starts (VKM_TEST_PGHOST).
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "history/HistoryTarget.h"
#include "tests/history/TestServer.h"

namespace vkm::test {

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A new, empty database on the test server `server` (host and user); its name.
inline QString NewTestDatabase(const HistoryTarget& server) {
    static int counter = 0;
    const QString name = QStringLiteral("history_test_%1").arg(++counter);
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
        admin.setHostName(server.host);
        admin.setUserName(server.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        EXPECT_TRUE(admin.open());
        QSqlQuery query(admin);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE DATABASE ") + name));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return name;
}

class HistoryBackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        if (GetParam() == Backend::Sqlite) {
            target_.sqlitePath = folder_.filePath(QStringLiteral("historie.sqlite"));
            return;
        }
        const auto server = TestServer();
        if (!server) GTEST_SKIP() << "no PostgreSQL server (run under with-postgres.sh)";
        target_ = *server;
        target_.database = NewTestDatabase(target_);
    }

    // A connection of the test's own, to look at the tables directly.
    QSqlDatabase Peek() {
        const QString name = QStringLiteral("peek");
        if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(
            GetParam() == Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
            name);
        db.setDatabaseName(GetParam() == Backend::Sqlite ? target_.sqlitePath : target_.database);
        db.setHostName(target_.host);
        db.setUserName(target_.user);
        EXPECT_TRUE(db.open());
        return db;
    }

    qint64 Count(const QString& table) {
        QSqlQuery query(Peek());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    void TearDown() override {
        if (QSqlDatabase::contains(QStringLiteral("peek"))) {
            QSqlDatabase::database(QStringLiteral("peek")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        }
    }

    QTemporaryDir folder_;
    HistoryTarget target_;
};

}  // namespace vkm::test
