#include "core/DurableAppend.h"

#include <QFile>
#include <QFileInfo>

#include "core/WriteAll.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vkm {
namespace {

bool FlushToDisk(int descriptor) {
#ifdef _WIN32
    return _commit(descriptor) == 0;
#else
    return ::fsync(descriptor) == 0;
#endif
}

// A new file's name lives in its folder, which is flushed too (Windows keeps it with the
// file).
bool FlushFolder([[maybe_unused]] const QString& path) {
#ifdef _WIN32
    return true;
#else
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool flushed = ::fsync(folder) == 0;
    return ::close(folder) == 0 && flushed;
#endif
}

}  // namespace

QString AppendDurably(const QString& path, const QByteArray& bytes) {
    const bool isNew = !QFileInfo::exists(path);
    QFile file(path);
    // Unbuffered: the bytes go in one write, so appenders at once never interleave them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        !WriteAll(file, bytes)) {
        return file.errorString();
    }
    if (!FlushToDisk(file.handle())) return QStringLiteral("zápis na disk selhal");
    if (!CloseChecked(file)) return file.errorString();
    if (isNew && !FlushFolder(path)) return QStringLiteral("zápis složky na disk selhal");
    return {};
}

}  // namespace vkm
