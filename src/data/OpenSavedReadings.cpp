/*
 * Runs the opening of a saved ODB file from the file dialog to the refreshed window. Cancelling or
 * a refused file returns before anything is replaced. After that the session's download is swapped
 * first, then the panel, the data text and the site list are brought into line with it.
 */
#include "data/OpenSavedReadings.h"

#include <QFileInfo>

#include "data/LoadedData.h"
#include "data/OdbReader.h"
#include "data/SiteList.h"

namespace vkm {
namespace {

void ShowLoadedFile(const DownloadStore& store, StatusPanel& panel) {
    panel.ClearPanel();
    panel.ShowLine(0, LoadedFileLine(QFileInfo(store.SourcePath).fileName()));
    panel.ShowLine(1, ChannelCountLine(store.DataChannelCount));
    // Whole records only: 7 readings of 2 channels show as 3. The parser refuses a channel count
    // of 0, so the division holds.
    panel.ShowLine(2, ReadingCountLine(store.ReadingCount / store.DataChannelCount));
    panel.ShowLine(3, IntervalLine(store.IntervalSeconds));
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
    const auto opened = OpenOdb(path, logger.messages);
    if (!opened) return;
    session.download.Replace(opened->download);
    const DownloadStore& store = *opened->download;
    ShowLoadedFile(store, panel);
    const QString note = ReferenceNote(opened->found);
    view.ShowLoadedData(LoadedDataText(store) + (note.isEmpty() ? note : u'\n' + note));
    view.HideGauge();
    OfferSites(session, view);
    view.SetSaveEnabled(!view.DbfChosen());
}

}  // namespace vkm
