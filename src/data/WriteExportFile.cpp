#include "data/WriteExportFile.h"

#include <QFile>

#include "core/FileReplacement.h"
#include "core/WriteAll.h"
#include "data/ExportFailure.h"

namespace vkm {

bool WriteExportFile(const QString& path, const QByteArray& bytes, Messages& messages) {
    FileReplacement replacement(path);
    if (replacement.WorkPath().isEmpty())
        return ShowExportFailure(messages, path, replacement.Error());
    QFile file(replacement.WorkPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        !WriteAll(file, bytes) || !CloseChecked(file)) {
        return ShowExportFailure(messages, path, file.errorString());
    }
    if (!replacement.Commit()) return ShowExportFailure(messages, path, replacement.Error());
    return true;
}

}  // namespace vkm
