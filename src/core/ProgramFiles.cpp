#include "core/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/FileReplacement.h"
#include "core/WriteAll.h"

namespace vkm {
namespace {

QString WriteError(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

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

QString WriteProgramFile(const QString& path, const QByteArray& bytes) {
    FileReplacement replacement(path);
    if (!replacement.WorkPath().isEmpty()) {
        if (replacement.Replace(bytes)) return {};
        return WriteError(path, replacement.Error());
    }
    // A folder that takes no new file (a protected program folder) may still let the user
    // rewrite the file itself.
    if (!QFileInfo::exists(path)) return WriteError(path, replacement.Error());
    QFile inPlace(path);
    if (inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
        WriteAll(inPlace, bytes) && CloseChecked(inPlace)) {
        return {};
    }
    return WriteError(path, inPlace.errorString());
}

}  // namespace vkm
