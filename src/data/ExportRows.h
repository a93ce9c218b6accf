#pragma once
// The records a DBF or CSV file is written from: a local stamp and the converted value of
// every channel per record. A download gives them, and so does a site's history.
#include <QDateTime>
#include <QString>

#include "data/Conversion.h"
#include "data/DownloadStore.h"

namespace vkm {

// A record's local date and time, as the files write it.
struct LocalStamp {
    QDate date;
    QTime time;
};

class ExportRows {
  public:
    virtual ~ExportRows() = default;
    virtual int Count() const = 0;
    virtual int Channels() const = 0;  // 1 to 8
    // Stamps need seconds: an interval below a minute.
    virtual bool WithSeconds() const = 0;
    // Record `record` (counted from 1, oldest first): its local date and time, and the
    // value of channel `channel` (1 ...).
    virtual LocalStamp Stamp(int record) const = 0;
    virtual double Value(int record, int channel) const = 0;
};

// Why the records of `store` cannot be written as a table of converted values (DBF, CSV),
// or empty: the table has a field for each of at most 8 channels, and a record needs a time.
QString TableFault(const DownloadStore& store);

// The complete records of a download, the newest at its reference time, converted with
// `conversion`.
class DownloadRows : public ExportRows {
  public:
    DownloadRows(const DownloadStore& store, const Conversion& conversion);
    int Count() const override { return records_; }
    int Channels() const override { return store_.DataChannelCount; }
    bool WithSeconds() const override;
    LocalStamp Stamp(int record) const override;
    double Value(int record, int channel) const override;

  private:
    const DownloadStore& store_;
    const Conversion& conversion_;
    int records_;
};

}  // namespace vkm
