/*
 * Decides which folder holds the program's files. InstalledProgramFolders gathers the candidates;
 * ChooseProgramDir takes the executable's folder if it is usable and no system folder, and
 * otherwise turns to the user's folder, which gets a register when first made. File names are
 * appended to folders directly, so WithTrailingSlash is applied before a folder is used.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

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
    // Qt replaces the X's to get an unused name and deletes the file when `probe` goes out of
    // scope.
    QTemporaryFile probe(folder + QStringLiteral("vkm-probe-XXXXXX"));
    return probe.open();
}

bool SettingsRewritable(const QString& folder) {
    const QFileInfo settings(SettingsFilePath(folder));
    return settings.isFile() && settings.isWritable();
}

// The user's own copy must stay editable whatever rights the installed file has.
void CopyRegister(const QString& from, const QString& to) {
    // QFile::copy never overwrites, so a register already there stays; a failed copy is passed
    // over and the folder is used without one.
    if (!QFile::copy(from, to)) return;
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
}

// `path` is `root` or lies inside it.
bool IsWithin(const QString& path, const QString& root, Qt::CaseSensitivity letterCase) {
    // The closing slash on both sides makes whole folder names compare: "/usr/bin/" and "/usr/"
    // lie within "/usr/", "/usrlocal/" does not.
    const QString inside = QDir::cleanPath(root) + u'/';
    return (QDir::cleanPath(path) + u'/').startsWith(inside, letterCase);
}

}  // namespace

bool IsSystemFolder(const QString& folder) {
    const QFileInfo info(folder);
    // The canonical path sees through links into a system folder; it is empty for a missing
    // folder, hence the cleaned path instead.
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(folder);
#ifdef Q_OS_WIN
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString root = qEnvironmentVariable(variable);
        if (!root.isEmpty() && IsWithin(QDir::fromNativeSeparators(path),
                                        QDir::fromNativeSeparators(root), Qt::CaseInsensitive))
            return true;
    }
    return false;
#else
    // Outside /usr the owner decides: a root-owned /opt/vkm is a system folder for an ordinary
    // user. A missing folder has no owner to compare.
    return IsWithin(path, QStringLiteral("/usr"), Qt::CaseSensitive) ||
           (info.exists() && info.ownerId() != geteuid());
#endif
}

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
    const bool system = IsSystemFolder(executableDir);
    if (!system && (TakesNewFiles(executableDir) || SettingsRewritable(executableDir)))
        return executableDir;

    const QString userDir = WithTrailingSlash(folders.userDir);
    // A folder that already exists is taken as it is, so a register deleted from it is not copied
    // again.
    if (QFileInfo::exists(userDir)) return userDir;
    if (!QDir().mkpath(userDir)) return system ? userDir : executableDir;
    // ProgramFilePath returns the plain path when nothing matches, so existence is checked before
    // choosing between this register and the demo one.
    const QString besideProgram = ProgramFilePath(executableDir, kRegisterName);
    CopyRegister(QFileInfo::exists(besideProgram) ? besideProgram : folders.demoRegister,
                 userDir + kRegisterName);
    return userDir;
}

QString DefaultProgramDir() {
    return ChooseProgramDir(InstalledProgramFolders());
}

}  // namespace vkm
