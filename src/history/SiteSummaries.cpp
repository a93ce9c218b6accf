#include "history/SiteSummaries.h"

#include <QCollator>
#include <QSqlQuery>
#include <algorithm>

#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// Each site's downloads and the instants of its series, counted from the downloads' first
// and last instants: downloads that overlap in time form an island, which holds an
// instant every interval from its first to its last when its downloads share their
// interval and its phase and each holds a record every interval. "unknown" counts the
// islands for which that does not hold; their site's instants are read from the records.
const char kSiteCounts[] =
    "WITH spans AS ("
    " SELECT l.site_id AS site, d.id, d.first_utc AS first_at, d.last_utc AS last_at,"
    "  d.interval_seconds AS step, d.record_count AS held,"
    "  MAX(d.last_utc) OVER (PARTITION BY l.site_id ORDER BY d.first_utc, d.id"
    "   ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS reach"
    " FROM site_links l JOIN downloads d ON d.id = l.download_id),"
    " islands AS ("
    " SELECT site, first_at, last_at, step, held,"
    "  SUM(CASE WHEN reach IS NULL OR first_at > reach THEN 1 ELSE 0 END)"
    "   OVER (PARTITION BY site ORDER BY first_at, id ROWS UNBOUNDED PRECEDING) AS island"
    " FROM spans),"
    " counted AS ("
    " SELECT site, COUNT(*) AS downloads,"
    "  CASE WHEN MIN(step) > 0 AND MIN(step) = MAX(step)"
    "   AND MIN((first_at % NULLIF(step, 0) + step) % NULLIF(step, 0))"
    "    = MAX((first_at % NULLIF(step, 0) + step) % NULLIF(step, 0))"
    "   AND MIN(CASE WHEN last_at - first_at = (held - 1) * step THEN 1 ELSE 0 END) = 1"
    "  THEN (MAX(last_at) - MIN(first_at)) / NULLIF(MIN(step), 0) + 1 END AS instants"
    " FROM islands GROUP BY site, island),"
    " per_site AS ("
    " SELECT site, CAST(SUM(downloads) AS BIGINT) AS downloads,"
    "  CAST(COALESCE(SUM(instants), 0) AS BIGINT) AS instants,"
    "  COUNT(*) - COUNT(instants) AS unknown"
    " FROM counted GROUP BY site)"
    // A site is looked up by its key for each counted one (SQLite joins a site list to
    // the counts by building an index of them, which costs more than all the rest).
    " SELECT s.id, s.objekt, p.downloads, p.instants, p.unknown"
    " FROM per_site p JOIN sites s ON s.id = p.site"
    " UNION ALL SELECT s.id, s.objekt, 0, 0, 0 FROM sites s"
    " WHERE NOT EXISTS (SELECT 1 FROM site_links l WHERE l.site_id = s.id)";

// Each record of the site once, read from the records: for downloads of different
// intervals or phases that overlap in time.
qint64 CountedInstants(QSqlDatabase& db, qint64 siteId) {
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("SELECT COUNT(DISTINCT r.at_utc) FROM records r"
                                  " JOIN site_links l ON l.download_id = r.download_id"
                                  " WHERE l.site_id = ?"));
    query.addBindValue(siteId);
    Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

}  // namespace

std::vector<SiteSummary> ReadSiteSummaries(QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Exec(query, QString::fromLatin1(kSiteCounts));
    struct Counted {
        qint64 id;
        SiteSummary summary;
        bool exact;
    };
    std::vector<Counted> sites;
    while (query.next()) {
        sites.push_back(
            {query.value(0).toLongLong(),
             {query.value(1).toString(), query.value(2).toInt(), query.value(3).toLongLong()},
             query.value(4).toLongLong() == 0});
    }
    query.finish();
    std::vector<SiteSummary> summaries;
    for (Counted& site : sites) {
        if (!site.exact) site.summary.records = CountedInstants(db, site.id);
        summaries.push_back(std::move(site.summary));
    }
    const QCollator czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    std::sort(summaries.begin(), summaries.end(), [&](const SiteSummary& a, const SiteSummary& b) {
        const int order = czech.compare(a.objekt, b.objekt);
        return order != 0 ? order < 0 : a.objekt < b.objekt;
    });
    return summaries;
}

}  // namespace vkm
