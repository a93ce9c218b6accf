#include "data/SaveReadings.h"

#include "data/CsvExport.h"
#include "data/DbfExport.h"
#include "data/OdbExport.h"

namespace vkm {
namespace {

// Beside a DBF table the records can go to a CSV file for a spreadsheet.
const SaveFileType kCsvType{QStringLiteral("CSV pro tabulkový procesor (*.csv)"),
                            QStringLiteral("csv")};

enum class Format { Dbf, Csv, Odb };

Format ChosenFormat(bool dbf, const QString& path) {
    if (!dbf) return Format::Odb;
    return path.endsWith(u'.' + kCsvType.suffix, Qt::CaseInsensitive) ? Format::Csv : Format::Dbf;
}

bool Export(Format format, const QString& path, const DataSession& session, DataView& view) {
    const DownloadStore& store = session.download.Value();
    Messages& messages = session.logger.messages;
    switch (format) {
        case Format::Dbf:
            return ExportDbf(path, store, session.conversion, messages, view);
        case Format::Csv:
            return ExportCsv(path, store, session.conversion, messages, view);
        case Format::Odb:
            return ExportOdb(path, store, messages, view);
    }
    return false;
}

}  // namespace

void SaveReadings(const DataSession& session, DataView& view, SaveFileRequest& dialog) {
    const DownloadStore& store = session.download.Value();
    QString& suggestedName = session.download.SuggestedFileName;
    Messages& messages = session.logger.messages;
    const bool dbf = view.DbfChosen();
    // A file with no channels could not be read back: a download the logger never answered.
    if (store.DataChannelCount < 1) {
        messages.Info(QStringLiteral("Data nelze uložit: VKM neudal počet kanálů."));
        return;
    }
    // A table (or its CSV) needs constants for every channel and a time for every record.
    if (const QString fault = TableFault(store); dbf && !fault.isEmpty()) {
        messages.Info(QStringLiteral("Data nelze uložit do DBF: %1.").arg(fault));
        return;
    }

    dialog.defaultSuffix = dbf ? QStringLiteral("dbf") : QStringLiteral("odb");
    dialog.filter = dbf ? QStringLiteral("Dbase (*.dbf)") : QStringLiteral("VkmData (*.odb)");
    dialog.moreTypes = dbf ? QList<SaveFileType>{kCsvType} : QList<SaveFileType>{};
    dialog.suggestedName = suggestedName.isEmpty() ? QString() : dialog.WithSuffix(suggestedName);
    const QString chosen = messages.AskSaveFile(dialog);
    if (chosen.isEmpty()) return;
    const QString path = dialog.WithTypeSuffix(chosen);
    suggestedName = path;

    const bool written = Export(ChosenFormat(dbf, path), path, session, view);
    view.HideGauge();
    if (!written) return;
    view.SetSaveEnabled(false);
    view.SetExportChoiceEnabled(false);
}

}  // namespace vkm
