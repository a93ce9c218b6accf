#include "data/ExportRows.h"

#include "data/DbfExport.h"
#include "data/DownloadRecords.h"

namespace vkm {

DownloadRows::DownloadRows(const DownloadStore& store, const Conversion& conversion,
                           int intervalSeconds)
    : store_(store),
      conversion_(conversion),
      intervalSeconds_(intervalSeconds),
      records_(RecordCount(store)) {}

bool DownloadRows::WithSeconds() const {
    return HasSecondsField(intervalSeconds_);
}

QDateTime DownloadRows::Stamp(int record) const {
    return RecordStamp(store_, record, records_, intervalSeconds_);
}

double DownloadRows::Value(int record, int channel) const {
    return conversion_.Convert(channel, RecordReading(store_, record, channel));
}

}  // namespace vkm
