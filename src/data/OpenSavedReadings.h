#pragma once
// "Soubor → Otevřít ODB…": readings saved as ODB, or kept in the archive, loaded again so
// that a site can be chosen and a table saved as after a download.
#include "data/DataSession.h"
#include "data/DataView.h"
#include "link/ShowInfo.h"

namespace vkm {

// Asks for a file and loads it into the download store; on success fills the site list,
// unlocks the site and format choice and "Ulož" as a download does, and the status
// panel names the file. A file that is no ODB file changes nothing.
void OpenSavedReadings(const DataSession& session, DataView& view, StatusPanel& panel);

// The panel line naming the loaded file.
QString LoadedFileLine(const QString& fileName);

}  // namespace vkm
