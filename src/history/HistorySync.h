#pragma once
// Bringing a history up to its archive folder: every archive copy it lacks and every link
// of the folder's journal it lacks. A lost or damaged history needs nothing else; a team's
// server gets what a laptop did without it. Running it again adds nothing, and several
// programs syncing at once add each download and link once.
#include <QString>
#include <vector>

#include "history/OdbFileImport.h"

namespace vkm {

struct SyncReport {
    int downloadsAdded = 0;
    int linksMade = 0;
    std::vector<FileImport> failed;  // archive copies that could not be brought in
    QString linkError;               // why a link could not be made; empty when all were
};

enum class SyncScope {
    // What is new or changed since the history's last sync from a folder: archive copies
    // and a journal it has not taken in whole, by name, size and modification time. The
    // journal is replayed also when a copy was added, whose links it may hold.
    New,
    // Every archive copy and the whole journal.
    Everything,
};

SyncReport SyncWithArchive(HistoryStore& history, const QString& archiveFolder,
                           SyncScope scope = SyncScope::New);

}  // namespace vkm
