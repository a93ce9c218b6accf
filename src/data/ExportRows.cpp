/*
 * Presents a download as table rows, working out stamps and values on request. DownloadRows holds
 * references, so the store and the conversion must outlive it.
 */
#include "data/ExportRows.h"

#include "data/DbfExport.h"
#include "data/DownloadRecords.h"

namespace vkm {

// The channel count is judged first, so a store with both faults reports the channels.
QString TableFault(const DownloadStore& store) {
    if (store.DataChannelCount > Conversion::kChannels) {
        return QStringLiteral("počet kanálů %1 není 1 až %2")
            .arg(store.DataChannelCount)
            .arg(Conversion::kChannels);
    }
    return StampFault(store);
}

// The record count is taken once, here; readings added later would not show.
DownloadRows::DownloadRows(const DownloadStore& store, const Conversion& conversion)
    : store_(store), conversion_(conversion), records_(RecordCount(store)) {}

bool DownloadRows::WithSeconds() const {
    return HasSecondsField(store_.IntervalSeconds);
}

LocalStamp DownloadRows::Stamp(int record) const {
    const QDateTime stamp = RecordStamp(store_, record);
    return {stamp.date(), stamp.time()};
}

double DownloadRows::Value(int record, int channel) const {
    return conversion_.Convert(channel, RecordReading(store_, record, channel));
}

}  // namespace vkm
