#include "data/CsvExport.h"

#include "data/WriteExportFile.h"

namespace vkm {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kSeparator[] = ";";
constexpr char kRowEnd[] = "\r\n";

// The table's field names; its seconds are part of the time here.
QByteArray HeaderRow(int channels) {
    QByteArray row = QByteArray("Datum") + kSeparator + "Cas";
    for (int c = 1; c <= channels; ++c) row += kSeparator + ("Data" + QByteArray::number(c));
    return row + kRowEnd;
}

// Three decimals as in the table, with a comma whatever the locale; no cut to a field width.
QByteArray ValueText(double value) {
    return QByteArray::number(value, 'f', 3).replace('.', ',');
}

}  // namespace

QByteArray CsvText(const ExportRows& rows, DataView& view) {
    const int channels = rows.Channels();
    const int records = rows.Count();
    const QString timeFormat =
        rows.WithSeconds() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    QByteArray text = kByteOrderMark + HeaderRow(channels);
    view.RepaintWindow();
    view.ShowGauge(records);
    for (int r = 1; r <= records; ++r) {
        view.SetGaugeProgress(r);
        const QDateTime stamp = rows.Stamp(r);
        text += stamp.date().toString(Qt::ISODate).toLatin1() + kSeparator +
                stamp.time().toString(timeFormat).toLatin1();
        for (int c = 1; c <= channels; ++c) text += kSeparator + ValueText(rows.Value(r, c));
        text += kRowEnd;
    }
    return text;
}

bool ExportCsv(const QString& path, const ExportRows& rows, Messages& messages, DataView& view) {
    return WriteExportFile(path, CsvText(rows, view), messages);
}

QByteArray CsvText(const DownloadStore& store, const Conversion& conversion, DataView& view) {
    return CsvText(DownloadRows(store, conversion), view);
}

bool ExportCsv(const QString& path, const DownloadStore& store, const Conversion& conversion,
               Messages& messages, DataView& view) {
    return ExportCsv(path, DownloadRows(store, conversion), messages, view);
}

}  // namespace vkm
