#include "data/OpenSavedReadings.h"

#include <QFileInfo>

#include "data/OdbReader.h"
#include "data/SiteList.h"

namespace vkm {
namespace {

// As the logger's interval is shown: "10 sec", "10 min".
QString IntervalText(int seconds) {
    return seconds < 60 ? QStringLiteral("%1 sec").arg(seconds)
                        : QStringLiteral("%1 min").arg(seconds / 60);
}

void ShowLoadedFile(const QString& path, const DownloadStore& store, int intervalSeconds,
                    StatusPanel& panel) {
    panel.ClearPanel();
    panel.ShowLine(0, LoadedFileLine(QFileInfo(path).fileName()));
    panel.ShowLine(1, ChannelCountLine(store.DataChannelCount));
    panel.ShowLine(2, ReadingCountLine(store.ReadingCount / store.DataChannelCount));
    panel.ShowLine(3, IntervalLine(IntervalText(intervalSeconds)));
}

}  // namespace

QString LoadedFileLine(const QString& fileName) {
    return QStringLiteral(" Soubor           : ") + fileName;
}

void OpenSavedReadings(const DataSession& session, DataView& view, StatusPanel& panel) {
    const LoggerSession& logger = session.logger;
    const QString path = logger.messages.AskOpenFile(QStringLiteral("VkmData (*.odb)"));
    if (path.isEmpty()) return;
    if (!OpenOdb(path, session.store, logger.status, logger.messages)) return;
    ShowLoadedFile(path, session.store, logger.status.IntervalSeconds, panel);
    view.HideGauge();
    OfferSites(session, view);
    view.SetSaveEnabled(!view.DbfChosen());
}

}  // namespace vkm
