#pragma once
// The PostgreSQL server that tests/history/with-postgres.sh (or bench/history.sh) started
// for the run: its socket folder and superuser from the environment.
#include <optional>

#include "history/HistoryTarget.h"

namespace vkm::test {

// That server's database "postgres", or nothing when the run has no server.
inline std::optional<HistoryTarget> TestServer() {
    const QString host = qEnvironmentVariable("VKM_TEST_PGHOST");
    if (host.isEmpty()) return std::nullopt;
    HistoryTarget server;
    server.kind = HistoryTarget::Kind::Postgres;
    server.host = host;
    server.user = qEnvironmentVariable("VKM_TEST_PGUSER");
    server.database = QStringLiteral("postgres");
    return server;
}

}  // namespace vkm::test
