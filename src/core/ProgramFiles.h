#pragma once
// The program's own files beside the executable (VKM.set, VKMServis.set, VKM.DBF), found
// also when a copy from Windows spells their names in other letter case.
#include <QString>

namespace vkm {

// `folder` (ending in '/') + `name` when that file exists or no other fits; otherwise the
// existing entry whose name differs from `name` only in letter case (the first in code
// point order when there are several).
QString ProgramFilePath(const QString& folder, const QString& name);

}  // namespace vkm
