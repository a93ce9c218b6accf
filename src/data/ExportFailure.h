#pragma once
// How an export that could not be written is reported.
#include <QDir>
#include <QString>

#include "core/Messages.h"

namespace vkm {

// Shows why `path` was not written (any file of that name is unchanged), the path as the
// system writes it; always false.
inline bool ShowExportFailure(Messages& messages, const QString& path, const QString& reason) {
    messages.Error(
        QStringLiteral("Soubor %1 nebyl uložen: %2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}

}  // namespace vkm
