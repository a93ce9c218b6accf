#pragma once
// The download read as records: one time point per record with one reading per channel,
// the newest record asked for at the reference time. The exports, the plot and the history
// read it alike.
#include <QDateTime>
#include <QString>
#include <algorithm>

#include "data/DownloadStore.h"
#include "data/RecordStamps.h"
#include "link/LoggerIntervals.h"

namespace vkm {

// Complete records in the store; the readings of an incomplete last record do not count.
inline int RecordCount(const DownloadStore& store) {
    return store.DataChannelCount > 0 ? store.ReadingCount / store.DataChannelCount : 0;
}

// Why the records cannot be stamped, or empty: a logger whose interval answer was not
// understood leaves the interval 0, and its readings are kept without times.
inline QString StampFault(const DownloadStore& store) {
    if (store.IntervalSeconds > 0) return {};
    return UnknownIntervalText() + QStringLiteral(", záznamům nelze přiřadit čas");
}

// The place of the record the reference instant belongs to. A download cut short holds the
// oldest records: the newest one asked for, which never came, is at the reference instant.
inline int ReferenceRecord(const DownloadStore& store) {
    if (store.DataChannelCount == 0) return 0;
    const int readings =
        store.Complete ? store.ReadingCount : std::max(store.ReadingCount, store.ExpectedCount);
    return readings / store.DataChannelCount;
}

// Raw reading of channel `channel` in record `record`, both counted from 1, oldest first.
inline int RecordReading(const DownloadStore& store, int record, int channel) {
    return store.Reading((record - 1) * store.DataChannelCount + channel);
}

// The instant of record `record` in seconds since the epoch: the record at
// ReferenceRecord() lies at the reference instant, each other one an interval per place
// before or after it. Every reader of a download (exports, the plot, the history) stamps
// its records by this.
inline qint64 RecordUtc(const DownloadStore& store, int record) {
    return store.RefInstant.toSecsSinceEpoch() -
           static_cast<qint64>(ReferenceRecord(store) - record) * store.IntervalSeconds;
}

// The instant of record `record` in ms since the epoch, for counting only.
inline qint64 RecordMSecs(const DownloadStore& store, int record) {
    return qint64{1000} * RecordUtc(store, record);
}

// Local date and time of record `record`.
inline QDateTime RecordStamp(const DownloadStore& store, int record) {
    return RecordTime(store.RefInstant, ReferenceRecord(store) - record, store.IntervalSeconds);
}

// The newest reading held: the reference instant of a whole download; for one cut short,
// its local time as the exports show it.
inline QDateTime NewestHeldStamp(const DownloadStore& store) {
    const int newest = RecordCount(store);
    return newest == ReferenceRecord(store) ? store.RefInstant : RecordStamp(store, newest);
}

}  // namespace vkm
