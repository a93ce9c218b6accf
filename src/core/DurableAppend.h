#pragma once
// Appending to a file so that what was appended survives a crash or a power cut once the
// call returns: one write, then the file (and the folder of a new file) flushed to disk.
#include <QByteArray>
#include <QString>

namespace vkm {

// Appends `bytes` to the file at `path`, making it when there is none. Empty on success,
// otherwise the system's reason.
QString AppendDurably(const QString& path, const QByteArray& bytes);

}  // namespace vkm
