/*
 * Replaces a file by way of a work file beside it, which the constructor reserves and Commit
 * renames over the target.
 */
#include "data/FileReplacement.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace vkm {
namespace {

constexpr int kNameAttempts = 100;

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

FileReplacement::FileReplacement(QString target) : target_(std::move(target)) {
    for (int n = 0; n < kNameAttempts; ++n) {
        const QString candidate = target_ + QStringLiteral(".%1.tmp").arg(n);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            workPath_ = candidate;
            return;
        }
        error_ = file.errorString();
        // Only a name already in use leads to the next number; another failure ends the search
        // with error_ set and workPath_ empty.
        if (file.error() != QFileDevice::OpenError || !QFile::exists(candidate)) return;
    }
}

FileReplacement::~FileReplacement() {
    // After a failed or omitted Commit the work file is removed and the target stays untouched.
    if (!committed_ && !workPath_.isEmpty()) QFile::remove(workPath_);
}

bool FileReplacement::Commit() {
    std::error_code failure;
    std::filesystem::rename(FsPath(workPath_), FsPath(target_), failure);
    if (failure) {
        error_ = QString::fromStdString(failure.message());
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace vkm
