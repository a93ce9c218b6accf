#include "data/LoadedData.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace vkm {
namespace {

QString SourceText(const DownloadStore& store) {
    if (store.Source == DownloadSource::File)
        return QStringLiteral("Data ze souboru %1").arg(QFileInfo(store.SourcePath).fileName());
    return QStringLiteral("Data z VKM typ %1 na %2").arg(store.LoggerType).arg(store.SourcePath);
}

// Counted in records (time points), as "Info" counts them.
QString CountText(const DownloadStore& store) {
    const int channels = std::max(1, int{store.DataChannelCount});
    const QString count = QStringLiteral("%1 odměrů").arg(store.ReadingCount / channels);
    if (store.Complete) return count;
    if (store.Source == DownloadSource::File)
        return count + QStringLiteral(", neúplná data (přenos byl přerušen)");
    return QStringLiteral("neúplná data: %1 z %2 odměrů")
        .arg(store.ReadingCount / channels)
        .arg(store.ExpectedCount / channels);
}

}  // namespace

QString LoadedDataText(const DownloadStore& store) {
    if (store.Source == DownloadSource::None) return {};
    QStringList lines{SourceText(store)};
    if (store.RefInstant.isValid()) {
        lines += QStringLiteral("nejnovější odměr ") +
                 store.RefInstant.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm:ss t"));
    }
    lines += CountText(store);
    if (!store.ArchivePath.isEmpty())
        lines += QStringLiteral("v archivu: ") + QFileInfo(store.ArchivePath).fileName();
    return lines.join(u'\n');
}

}  // namespace vkm
