#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "core/ProgramFiles.h"
#include "core/SettingsFile.h"

namespace vkm {
namespace {

const QString kRegisterName = QStringLiteral("VKM.DBF");

QString WithTrailingSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Tried rather than read from permission bits: those miss read-only mounts, access lists
// and Windows folder rights.
bool TakesNewFiles(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("vkm-probe-XXXXXX"));
    return probe.open();
}

bool SettingsRewritable(const QString& folder) {
    const QFileInfo settings(SettingsFilePath(folder));
    return settings.isFile() && settings.isWritable();
}

// The user's own copy must stay editable whatever rights the installed file has.
void CopyRegister(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) return;
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

ProgramFolders InstalledProgramFolders() {
    const QString executableDir = QCoreApplication::applicationDirPath();
    return {
        WithTrailingSlash(executableDir),
        WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)),
        QDir::cleanPath(executableDir + QStringLiteral("/../share/vkm/") + kRegisterName),
    };
}

QString ChooseProgramDir(const ProgramFolders& folders) {
    const QString executableDir = WithTrailingSlash(folders.executableDir);
    if (TakesNewFiles(executableDir) || SettingsRewritable(executableDir)) return executableDir;

    const QString userDir = WithTrailingSlash(folders.userDir);
    if (QFileInfo::exists(userDir)) return userDir;
    if (!QDir().mkpath(userDir)) return executableDir;
    const QString besideProgram = ProgramFilePath(executableDir, kRegisterName);
    CopyRegister(QFileInfo::exists(besideProgram) ? besideProgram : folders.demoRegister,
                 userDir + kRegisterName);
    return userDir;
}

QString DefaultProgramDir() {
    return ChooseProgramDir(InstalledProgramFolders());
}

}  // namespace vkm
