#include "data/DbfExport.h"

#include <exception>
#include <vector>

#include "core/EngineReports.h"
#include "core/FileReplacement.h"
#include "data/ExportFailure.h"
#include "data/NewTable.h"

namespace vkm {
namespace {

using dbf::TqdDBF;

// "Datum" is the key field.
std::vector<NewField> ExportFields(int channels, bool withSeconds) {
    std::vector<NewField> fields = {{"Datum", 'D', 8, 0, true}, {"Cas", 'F', 6, 2, false}};
    if (withSeconds) fields.push_back({"Sec", 'N', 4, 0, false});
    for (int c = 1; c <= channels; ++c)
        fields.push_back({"Data" + std::to_string(c), 'F', 8, 3, false});
    return fields;
}

void SetRecordFields(TqdDBF& table, const ExportRows& rows, int record) {
    const LocalStamp stamp = rows.Stamp(record);
    table.SetField("Datum", DatumText(stamp.date));
    table.SetField("Cas", CasText(stamp.time));
    if (rows.WithSeconds()) table.SetField("Sec", std::to_string(stamp.time.second()));
    for (int c = 1; c <= rows.Channels(); ++c)
        table.SetField("Data" + std::to_string(c), DataText(rows.Value(record, c)));
}

// Writes the table at `path`; false when the engine reported an error or a record is missing.
bool WriteTable(const std::string& path, const ExportRows& rows, EngineReports& reports,
                TqdDBF& table, DataView& view) {
    const int records = rows.Count();
    CreateEmptyTable(table, path, ExportFields(rows.Channels(), rows.WithSeconds()));
    if (reports.Failed()) return false;
    table.SetFileName(path);
    if (!table.Open()) return false;

    view.RepaintWindow();
    view.ShowGauge(records);
    // Nobody else has the new table open: all records under one hold of it.
    const bool added = table.AppendRecords(records, [&](std::int32_t index) {
        const int r = index + 1;
        view.SetGaugeProgress(r);
        SetRecordFields(table, rows, r);
        return !reports.Failed();
    });
    const bool complete = added && table.RecordCount() == records;
    table.Close();
    return complete && !reports.Failed();
}

// Writes and closes the table at `workPath`; every failure is shown, in the engine's
// words where it reported one.
bool WriteTableAt(const QString& workPath, const QString& path, const ExportRows& rows,
                  Messages& messages, DataView& view) {
    TqdDBF table;
    EngineReports reports(table, messages);
    try {
        if (WriteTable(workPath.toStdString(), rows, reports, table, view)) {
            return true;
        }
    } catch (const std::exception& error) {
        reports.Fail(QString::fromLocal8Bit(error.what()));
    }
    if (!reports.Failed()) {
        ShowExportFailure(messages, path, QStringLiteral("tabulku se nepodařilo zapsat celou"));
    }
    return false;
}

}  // namespace

std::string DatumText(const QDate& date) {
    return date.toString(u"yyyyMMdd").toStdString();
}

std::string CasText(const QTime& time) {
    return QStringLiteral("%1.%2")
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .toStdString();
}

// A point as decimal separator whatever the locale; the engine cuts a longer text.
std::string DataText(double value) {
    return QString::number(value, 'f', 3).toStdString();
}

bool ExportDbf(const QString& path, const ExportRows& rows, Messages& messages, DataView& view) {
    FileReplacement replacement(path);
    if (replacement.WorkPath().isEmpty())
        return ShowExportFailure(messages, path, replacement.Error());
    if (!WriteTableAt(replacement.WorkPath(), path, rows, messages, view)) return false;
    if (!replacement.Commit()) return ShowExportFailure(messages, path, replacement.Error());
    return true;
}

bool ExportDbf(const QString& path, const DownloadStore& store, const Conversion& conversion,
               Messages& messages, DataView& view) {
    return ExportDbf(path, DownloadRows(store, conversion), messages, view);
}

}  // namespace vkm
