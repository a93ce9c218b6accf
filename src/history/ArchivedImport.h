#pragma once
// Storing a download or an opened ODB file so that the archive keeps it too: the history
// is rebuilt from the archive folder alone.
#include <QString>

#include "data/DownloadStore.h"
#include "history/HistoryStore.h"

namespace vkm {

// Stores the complete records of `store` under the name of its archive copy. A download and
// an archive copy in `archiveFolder` have theirs; an ODB file from elsewhere is copied into
// the folder first, unless the history has its download already. A file whose header
// gives only the minute is the download the history holds with its readings in that
// minute, whose exact reference the result gives.
ImportResult ImportWithArchiveCopy(HistoryStore& history, const DownloadStore& store,
                                   const QString& archiveFolder);

}  // namespace vkm
