#pragma once
// The download read as records: one time point per record with one reading per channel,
// the newest record at the reference time. The exports and the plot read it alike.
#include <QDateTime>
#include <QString>
#include <algorithm>

#include "data/DownloadStore.h"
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

// Each record lies one interval before the next, counted in real seconds back from the
// reference instant, where record `reference` lies; so a daylight-saving change in
// between is crossed right. The exports and the plot put the newest record received
// there, the history the newest one asked for (ReferenceRecord).
inline qint64 RecordMSecs(const DownloadStore& store, int record, int reference) {
    return store.RefInstant.toMSecsSinceEpoch() -
           qint64{1000} * store.IntervalSeconds * (reference - record);
}

// The same instant as local date and time.
inline QDateTime RecordStamp(const DownloadStore& store, int record, int reference) {
    return QDateTime::fromMSecsSinceEpoch(RecordMSecs(store, record, reference));
}

}  // namespace vkm
