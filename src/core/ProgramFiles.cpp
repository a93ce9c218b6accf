#include "core/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

namespace vkm {

QString ProgramFilePath(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (QFileInfo::exists(exact)) return exact;
    // Names compare case-insensitively only where the file system does not already.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
    }
    return exact;
}

}  // namespace vkm
