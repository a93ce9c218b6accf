#include "data/RecordStamps.h"

namespace vkm {

void TakeReference(DownloadStore& store, const QDateTime& now) {
    const QTime time = now.time();
    const int secondOfDay = time.hour() * 3600 + time.minute() * 60 + time.second();
    // A download always knows its interval; 1 s guards the division.
    const int step = store.IntervalSeconds > 0 ? store.IntervalSeconds : 1;
    const int roundedDown = secondOfDay / step * step;
    // Every interval divides an hour and clocks change on the hour, so no change lies
    // between the rounded time and now: the wall-time difference is real time.
    const qint64 instant = now.toSecsSinceEpoch() - (secondOfDay - roundedDown);
    store.RefInstant =
        QDateTime::fromSecsSinceEpoch(instant, Qt::OffsetFromUTC, now.offsetFromUtc());
}

}  // namespace vkm
