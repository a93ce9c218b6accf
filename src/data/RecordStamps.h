#pragma once
// Time stamps of downloaded records: the newest record carries the reference time of the
// download, each older one an interval earlier.
#include <QDateTime>

#include "data/DownloadStore.h"

namespace vkm {

// Fixes the reference of a download taken at `now` with the store's interval: the wall
// time of day is rounded down to a whole multiple of the interval and the instant of that
// wall time kept, with its UTC offset, as RefInstant.
void TakeReference(DownloadStore& store, const QDateTime& now);

// Local date and time of the record `recordsBack` records before the newest one. It is
// counted back in real seconds, so it equals plain calendar stepping unless a
// daylight-saving change lies in between, and is right across one.
QDateTime RecordTime(const QDateTime& reference, int recordsBack, int intervalSeconds);

}  // namespace vkm
