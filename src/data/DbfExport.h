#pragma once
// The DBF data table: one record per time point with its date ("Datum", yyyymmdd), time
// ("Cas", hour + minute / 100), seconds ("Sec", only for intervals below a minute) and
// one converted value per channel ("Data1" ... "Data8").
#include <QDateTime>
#include <QString>
#include <string>

#include "core/Messages.h"
#include "data/Conversion.h"
#include "data/DataView.h"
#include "data/DownloadStore.h"
#include "data/ExportRows.h"

namespace vkm {

// Intervals below a minute add the field "Sec".
inline bool HasSecondsField(int intervalSeconds) {
    return intervalSeconds < 60;
}

// The field texts of one record, before the engine fits them to their fields.
std::string DatumText(const QDate& date);
std::string CasText(const QTime& time);
std::string DataText(double value);

// Writes `rows` as a new table at `path`, with the gauge advancing per record. An existing
// file is replaced only by the complete new table; a failure is shown (the engine's own
// words where it reports) and gives false.
bool ExportDbf(const QString& path, const ExportRows& rows, Messages& messages, DataView& view);

// Writes the complete records of the store (ReadingCount div DataChannelCount, which
// must be 1 to 8) as a new table at `path`, the newest record stamped with the store's
// reference time, with the gauge advancing per record. An existing file is replaced
// only by the complete new table; a failure is shown (the engine's own words where it
// reports) and gives false.
bool ExportDbf(const QString& path, const DownloadStore& store, const Conversion& conversion,
               Messages& messages, DataView& view);

}  // namespace vkm
