#pragma once
// File names offered by the save dialog.
#include <QString>

namespace vkm {

// A site's short name made usable as a bare file name on Windows and Linux: path
// separators, characters Windows forbids and control characters become '_', blanks and
// dots at either end go, and a Windows device name (CON, COM1...) gets a '_' after it.
// The result never names a folder, so the name cannot leave the folder the user picks.
QString CleanFileName(const QString& name);

}  // namespace vkm
