#include "history/SiteSummaries.h"

#include <QCollator>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// The instants a download's records hold, found from its key without reading them.
struct Span {
    qint64 first = 0;
    qint64 last = 0;
    qint64 interval = 0;
    qint64 records = 0;

    // The records lie every interval from the first to the last.
    bool Regular() const {
        return interval > 0 && (last - first) % interval == 0 &&
               (last - first) / interval + 1 == records;
    }
};

// The instants of the union of `spans`: counted from the spans alone where each is regular
// and spans that overlap in time share their interval and its phase; nothing otherwise.
std::optional<qint64> InstantsOfSpans(std::vector<Span> spans) {
    if (!std::all_of(spans.begin(), spans.end(), [](const Span& s) { return s.Regular(); }))
        return std::nullopt;
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (merged.empty() || span.first > merged.back().last) {
            merged.push_back(span);
            continue;
        }
        Span& joined = merged.back();
        if (span.interval != joined.interval || (span.first - joined.first) % joined.interval != 0)
            return std::nullopt;
        joined.last = std::max(joined.last, span.last);
    }
    qint64 instants = 0;
    for (const Span& span : merged) instants += (span.last - span.first) / span.interval + 1;
    return instants;
}

// Each record of the site once, read from the records: for downloads of different
// intervals that overlap in time.
qint64 CountedInstants(QSqlDatabase& db, qint64 siteId) {
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("SELECT COUNT(DISTINCT r.at_utc) FROM records r"
                                  " JOIN site_links l ON l.download_id = r.download_id"
                                  " WHERE l.site_id = ?"));
    query.addBindValue(siteId);
    Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

struct SiteDownloads {
    qint64 id = 0;
    SiteSummary summary;
    std::vector<Span> spans;
};

std::vector<SiteDownloads> ReadSiteDownloads(QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A download's first and last instant are one look each into the records' key.
    Exec(query, QStringLiteral("SELECT s.id, s.objekt, d.id, d.interval_seconds, d.record_count,"
                               " (SELECT MIN(r.at_utc) FROM records r WHERE r.download_id = d.id),"
                               " (SELECT MAX(r.at_utc) FROM records r WHERE r.download_id = d.id)"
                               " FROM sites s LEFT JOIN site_links l ON l.site_id = s.id"
                               " LEFT JOIN downloads d ON d.id = l.download_id ORDER BY s.id"));
    std::vector<SiteDownloads> sites;
    while (query.next()) {
        const qint64 site = query.value(0).toLongLong();
        if (sites.empty() || sites.back().id != site)
            sites.push_back({site, {query.value(1).toString(), 0, 0}, {}});
        if (query.value(2).isNull()) continue;
        ++sites.back().summary.downloads;
        sites.back().spans.push_back({query.value(5).toLongLong(), query.value(6).toLongLong(),
                                      query.value(3).toLongLong(), query.value(4).toLongLong()});
    }
    return sites;
}

}  // namespace

std::vector<SiteSummary> ReadSiteSummaries(QSqlDatabase& db) {
    std::vector<SiteSummary> summaries;
    for (SiteDownloads& site : ReadSiteDownloads(db)) {
        const auto instants = InstantsOfSpans(std::move(site.spans));
        site.summary.records = instants ? *instants : CountedInstants(db, site.id);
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
