#pragma once
// The stored records of a site's downloads between two instants: on SQLite download by
// download, on PostgreSQL all of a channel count in one statement; put in order here, so the
// database never sorts them.
#include <QSqlDatabase>
#include <vector>

#include "history/SiteSeries.h"

namespace vkm {

// The records of `downloads` from `fromUtc` to `toUtc` (inclusive) as points in order of
// instant and, at one instant, in the order of `downloads`; each holds the channels of its
// download and 0 on the others. A failure throws SqlFailure.
std::vector<SeriesPoint> ReadSeriesRecords(QSqlDatabase& db,
                                           const std::vector<SeriesDownload>& downloads,
                                           qint64 fromUtc, qint64 toUtc);

}  // namespace vkm
