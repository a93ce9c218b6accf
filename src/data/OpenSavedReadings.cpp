#include "data/OpenSavedReadings.h"

#include <QFileInfo>

#include "data/LoadedData.h"
#include "data/OdbReader.h"
#include "data/SiteList.h"

namespace vkm {
namespace {

// As the logger's interval is shown: "10 sec", "10 min".
QString IntervalText(int seconds) {
    return seconds < 60 ? QStringLiteral("%1 sec").arg(seconds)
                        : QStringLiteral("%1 min").arg(seconds / 60);
}

void ShowLoadedFile(const DownloadStore& store, StatusPanel& panel) {
    panel.ClearPanel();
    panel.ShowLine(0, LoadedFileLine(QFileInfo(store.SourcePath).fileName()));
    panel.ShowLine(1, ChannelCountLine(store.DataChannelCount));
    panel.ShowLine(2, ReadingCountLine(store.ReadingCount / store.DataChannelCount));
    panel.ShowLine(3, IntervalLine(IntervalText(store.IntervalSeconds)));
}

// What the user should know of a header time the clock skipped or showed twice.
QString ReferenceNote(OdbReference found) {
    switch (found) {
        case OdbReference::HeaderSkipped:
            return QStringLiteral(
                "\nčas v hlavičce při změně času neexistuje: bráno podle času před změnou");
        case OdbReference::HeaderRepeated:
            return QStringLiteral(
                "\nčas v hlavičce byl při změně času dvakrát: bráno první z nich");
        case OdbReference::ArchiveName:
        case OdbReference::Header:
            break;
    }
    return {};
}

}  // namespace

QString LoadedFileLine(const QString& fileName) {
    return QStringLiteral(" Soubor           : ") + fileName;
}

void OpenSavedReadings(const DataSession& session, DataView& view, StatusPanel& panel) {
    const LoggerSession& logger = session.logger;
    // The archive keeps a copy of every download, in a folder the user would not find.
    const QString path =
        logger.messages.AskOpenFile(QStringLiteral("VkmData (*.odb)"), session.archive.Folder);
    if (path.isEmpty()) return;
    const auto found = OpenOdb(path, session.store, logger.messages);
    if (!found) return;
    ShowLoadedFile(session.store, panel);
    view.ShowLoadedData(LoadedDataText(session.store) + ReferenceNote(*found));
    view.HideGauge();
    OfferSites(session, view);
    view.SetSaveEnabled(!view.DbfChosen());
}

}  // namespace vkm
