#include "data/LoadedData.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "data/DownloadRecords.h"

namespace vkm {
namespace {

QString SourceText(const DownloadStore& store) {
    if (store.Source == DownloadSource::File)
        return QStringLiteral("Data ze souboru %1").arg(QFileInfo(store.SourcePath).fileName());
    if (store.LoggerType == 0) return QStringLiteral("Data z VKM na %1").arg(store.SourcePath);
    return QStringLiteral("Data z VKM typ %1 na %2").arg(store.LoggerType).arg(store.SourcePath);
}

// Counted in records (time points), as "Info" counts them; the expected count only where
// the logger gave one ("FullMem" reads until it falls silent).
QString CountText(const DownloadStore& store) {
    const int channels = std::max(1, int{store.DataChannelCount});
    const int records = store.ReadingCount / channels;
    if (store.ReadingCount == 0) return QStringLiteral("žádné odměry");
    const QString count = QStringLiteral("%1 odměrů").arg(records);
    if (store.Complete) return count;
    // No count asked for ("FullMem"), or a file whose archive journal keeps none.
    if (store.ExpectedCount <= store.ReadingCount)
        return count + QStringLiteral(", neúplná data (přenos byl přerušen)");
    return QStringLiteral("neúplná data: %1 z %2 odměrů")
        .arg(records)
        .arg(store.ExpectedCount / channels);
}

}  // namespace

QString LoadedDataText(const DownloadStore& store) {
    if (store.Source == DownloadSource::None) return {};
    QStringList lines{SourceText(store)};
    if (RecordCount(store) > 0 && store.RefInstant.isValid()) {
        lines +=
            QStringLiteral("nejnovější odměr ") +
            RecordStamp(store, RecordCount(store)).toString(QStringLiteral("d.M.yyyy H:mm:ss t"));
    }
    lines += CountText(store);
    if (const QString fault = StampFault(store); store.ReadingCount > 0 && !fault.isEmpty())
        lines += fault;
    if (!store.ArchivePath.isEmpty())
        lines += QStringLiteral("v archivu: ") + QFileInfo(store.ArchivePath).fileName();
    return lines.join(u'\n');
}

}  // namespace vkm
