#pragma once
// Export files built whole in memory and put in place in one step.
#include <QByteArray>
#include <QString>

#include "core/Messages.h"

namespace vkm {

// Writes `bytes` as the file at `path`. An existing file is replaced only by the complete
// new one; a failure is shown and gives false.
bool WriteExportFile(const QString& path, const QByteArray& bytes, Messages& messages);

}  // namespace vkm
