#pragma once
// The sites of the history, each with its downloads and the instants of its series, in
// Czech order (Č after C, Ch after H).
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace vkm {

struct SiteSummary {
    QString objekt;
    int downloads = 0;
    qint64 records = 0;  // instants of its series
};

// Throws SqlFailure when the database cannot be read.
std::vector<SiteSummary> ReadSiteSummaries(QSqlDatabase& db);

}  // namespace vkm
