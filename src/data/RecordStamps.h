#pragma once
// The reference time of a download: the instant its newest record carries.
#include <QDateTime>

#include "data/DownloadStore.h"

namespace vkm {

// Fixes the reference of a download taken at `now` with the store's interval: the wall
// time of day is rounded down to a whole multiple of the interval and the instant of that
// wall time kept, with its UTC offset, as RefInstant.
void TakeReference(DownloadStore& store, const QDateTime& now);

}  // namespace vkm
