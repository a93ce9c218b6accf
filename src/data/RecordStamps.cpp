#include "data/RecordStamps.h"

namespace vkm {

void TakeReference(DownloadStore& store, const QDateTime& now, int intervalSeconds) {
    const QDate date = now.date();
    const QTime time = now.time();
    store.RefDate = {date.day(), date.month(), date.year() % 100};
    const int secondOfDay = time.hour() * 3600 + time.minute() * 60 + time.second();
    // The interval query always leaves a positive interval; 1 s guards the division.
    const int step = intervalSeconds > 0 ? intervalSeconds : 1;
    store.RefSecond = secondOfDay / step * step;
    // Every interval divides an hour and clocks change on the hour, so no change lies
    // between the rounded time and now: the wall-time difference is real time.
    store.RefInstant = now.addMSecs(-time.msec()).addSecs(store.RefSecond - secondOfDay);
}

QDateTime RecordTime(const QDateTime& reference, int recordsBack, int intervalSeconds) {
    return reference.addSecs(-static_cast<qint64>(recordsBack) * intervalSeconds);
}

}  // namespace vkm
