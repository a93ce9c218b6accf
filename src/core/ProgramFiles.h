#pragma once
// The program's own files beside the executable (VKM.set, VKMServis.set, VKM.DBF), found
// also when a copy from Windows spells their names in other letter case.
#include <QByteArray>
#include <QString>

namespace vkm {

// `folder` (ending in '/') + `name` when that file exists or no other fits; otherwise the
// existing entry whose name differs from `name` only in letter case (the first in code
// point order when there are several).
QString ProgramFilePath(const QString& folder, const QString& name);

// Replaces the program's file `path` whole with `bytes`: the new file is written beside it
// and put in place only when complete, so a failure leaves the old file as it was. Where
// the folder takes no new file, the file is rewritten in place. Empty on success, else the
// path and the system's reason.
QString WriteProgramFile(const QString& path, const QByteArray& bytes);

}  // namespace vkm
