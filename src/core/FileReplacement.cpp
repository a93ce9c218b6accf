/*
 * Prepares a new file beside the target and then swaps it in. The constructor follows links and
 * reserves an empty work file; Replace fills it and calls Commit, or a caller writes to WorkPath()
 * and calls Commit itself. Until Commit succeeds, the destructor removes the work file.
 */
#include "core/FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "core/WriteAll.h"
#include "dbf/TableFiles.h"

namespace vkm {
namespace {

constexpr int kNameAttempts = 100;
constexpr int kMaxLinkHops = 40;

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// The file a chain of symbolic links ends at: the link stays, the file it names is replaced.
QString LinkedFile(const QString& path) {
    QFileInfo info(path);
    // The hop limit ends a circle of links, which would otherwise be followed forever.
    for (int hop = 0; hop < kMaxLinkHops && info.isSymLink(); ++hop)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

}  // namespace

FileReplacement::FileReplacement(const QString& target) : target_(LinkedFile(target)) {
    for (int n = 0; n < kNameAttempts; ++n) {
        const QString candidate = target_ + QStringLiteral(".%1.tmp").arg(n);
        QFile file(candidate);
        // NewOnly fails on an existing name, so testing and reserving are one step: with
        // "VKM.set.0.tmp" taken, "VKM.set.1.tmp" is next.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            workPath_ = candidate;
            return;
        }
        error_ = file.errorString();
        // Only a taken name is worth another number; other failures, such as a folder that refuses
        // new files, would just repeat.
        if (file.error() != QFileDevice::OpenError || !QFile::exists(candidate)) return;
    }
}

FileReplacement::~FileReplacement() {
    if (!committed_ && !workPath_.isEmpty()) QFile::remove(workPath_);
}

bool FileReplacement::Commit() {
    // The new file gets the old one's permission bits, not the defaults of a new file.
    if (QFileInfo::exists(target_)) QFile::setPermissions(workPath_, QFile::permissions(target_));
    std::error_code failure;
    if (!dbf::ReplaceDurably(FsPath(workPath_), FsPath(target_), failure)) {
        error_ = QString::fromStdString(failure.message());
        return false;
    }
    committed_ = true;
    return true;
}

bool FileReplacement::Replace(const QByteArray& bytes) {
    if (workPath_.isEmpty()) return false;
    QFile file(workPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        !WriteAll(file, bytes) || !CloseChecked(file)) {
        error_ = file.errorString();
        return false;
    }
    return Commit();
}

}  // namespace vkm
