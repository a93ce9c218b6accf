#pragma once
// Replacing a file the user keeps: the new file is written beside it under a free name
// and put in its place only when complete, so a failure leaves the old file as it was.
// The new file keeps the old one's permission bits, and where the name is a symbolic link
// the file it points to is replaced, not the link.
#include <QByteArray>
#include <QString>

namespace vkm {

class FileReplacement {
  public:
    // Reserves a free name beside `target` (an empty file); WorkPath() is empty when
    // not even that could be created, and Error() says why.
    explicit FileReplacement(const QString& target);
    // Removes the work file unless it was put in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const QString& WorkPath() const { return workPath_; }
    // The file that will be replaced: `target`, or the file its links lead to.
    const QString& Target() const { return target_; }
    // Puts the work file in the target's place in one step, replacing any file there; its
    // bytes reach the disk first, and the folder's new entry after.
    bool Commit();
    // Writes `bytes` as the whole work file and commits it; false with Error() set, also
    // when no work file could be reserved.
    bool Replace(const QByteArray& bytes);
    // Why reserving, writing or committing failed, in the system's words.
    const QString& Error() const { return error_; }

  private:
    QString target_;
    QString workPath_;
    QString error_;
    bool committed_ = false;
};

}  // namespace vkm
