#pragma once
// A site's history written as "Ulož" writes a download: the DBF table or the CSV file of
// the records between two local dates, each converted with its download's constants and
// stamped with the local time of its instant.
#include <QDate>
#include <QString>
#include <optional>

#include "core/Messages.h"
#include "data/DataView.h"
#include "data/ExportRows.h"
#include "history/HistoryStore.h"

namespace vkm {

// The points of a series as export records, stamped with the local time of their
// instants; a point of fewer channels than the series writes 0 in the others.
class SeriesRows : public ExportRows {
  public:
    explicit SeriesRows(const SiteSeries& series) : series_(series) {}
    int Count() const override { return static_cast<int>(series_.points.size()); }
    int Channels() const override { return series_.channels; }
    bool WithSeconds() const override { return series_.withSeconds; }
    LocalStamp Stamp(int record) const override;
    double Value(int record, int channel) const override;

  private:
    const SiteSeries& series_;
    // The local clock's UTC offset and the instants it holds for, [from, until).
    mutable qint64 offsetFrom_ = 0;
    mutable qint64 offsetUntil_ = 0;
    mutable int offset_ = 0;
};

// The instants from the start of `from` to the end of `to`, local days; an invalid date
// leaves that side open.
struct UtcRange {
    qint64 from = 0;
    qint64 to = 0;
};
UtcRange LocalDaysRange(const QDate& from, const QDate& to);

// The series of `objekt` within `range` when it has records; otherwise nothing after
// telling why.
std::optional<SiteSeries> SeriesToExport(HistoryStore& history, const QString& objekt,
                                         const UtcRange& range, Messages& messages);

// Writes `series`, the records of `objekt` in the range asked for, to `path`: a CSV file when
// its name ends in ".csv", otherwise a DBF table. A series without records, or a failure,
// is told and gives false.
bool ExportSiteHistory(const SiteSeries& series, const QString& objekt, const QString& path,
                       Messages& messages, DataView& view);

}  // namespace vkm
