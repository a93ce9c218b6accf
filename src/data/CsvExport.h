#pragma once
// The CSV file for spreadsheets: the records of the DBF table as UTF-8 text with a
// byte-order mark, ';' between the columns, CR LF after every row and a header row with
// the field names. Dates read yyyy-mm-dd, times hh:mm (hh:mm:ss where the table has the
// field "Sec"), values carry a decimal comma.
#include <QByteArray>
#include <QString>

#include "core/Messages.h"
#include "data/Conversion.h"
#include "data/DataView.h"
#include "data/DownloadStore.h"
#include "data/ExportRows.h"

namespace vkm {

// The whole file of `rows`, with the gauge advancing per record.
QByteArray CsvText(const ExportRows& rows, DataView& view);
bool ExportCsv(const QString& path, const ExportRows& rows, Messages& messages, DataView& view);

// The whole file: the complete records of the store (DataChannelCount must be 1 to 8),
// stamped as in the DBF table.
QByteArray CsvText(const DownloadStore& store, const Conversion& conversion, DataView& view);

// Writes the file at `path` with the gauge advancing per record. An existing file is
// replaced only by the complete new one; a failure is shown and gives false.
bool ExportCsv(const QString& path, const DownloadStore& store, const Conversion& conversion,
               Messages& messages, DataView& view);

}  // namespace vkm
