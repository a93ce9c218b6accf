#include "data/SaveReadings.h"

#include "data/DbfExport.h"
#include "data/OdbExport.h"

namespace vkm {

void SaveReadings(const DataSession& session, DataView& view, SaveFileRequest& dialog) {
    DownloadStore& store = session.store;
    Messages& messages = session.logger.messages;
    const bool dbf = view.DbfChosen();
    // A table needs a channel count it can divide by and constants for every channel.
    if (dbf && (store.DataChannelCount < 1 || store.DataChannelCount > kMaxDbfChannels)) {
        messages.Info(QStringLiteral("Data nelze uložit do DBF: počet kanálů %1 není 1 až %2.")
                          .arg(store.DataChannelCount)
                          .arg(kMaxDbfChannels));
        return;
    }

    dialog.defaultSuffix = dbf ? QStringLiteral("dbf") : QStringLiteral("odb");
    dialog.filter = dbf ? QStringLiteral("Dbase (*.dbf)") : QStringLiteral("VkmData (*.odb)");
    dialog.suggestedName =
        store.SuggestedFileName.isEmpty() ? QString() : dialog.WithSuffix(store.SuggestedFileName);
    const QString chosen = messages.AskSaveFile(dialog);
    if (chosen.isEmpty()) return;
    const QString path = dialog.WithSuffix(chosen);
    store.SuggestedFileName = path;

    const int interval = session.logger.status.IntervalSeconds;
    const bool written =
        dbf ? ExportDbf(path, store, session.conversion, interval, messages, view)
            : ExportOdb(path, store, interval, session.logger.now(), messages, view);
    view.HideGauge();
    if (!written) return;
    view.SetSaveEnabled(false);
    view.SetExportChoiceEnabled(false);
}

}  // namespace vkm
