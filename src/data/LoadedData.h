#pragma once
// The lines of the main window that say what data are loaded: which logger and when, or
// which file, how many readings, whether they are complete and where the archive keeps them.
#include <QString>

#include "data/DownloadStore.h"

namespace vkm {

// One line each, joined by '\n'.
QString LoadedDataText(const DownloadStore& store);

}  // namespace vkm
