#pragma once
// Writing a whole buffer to a file opened unbuffered: a short write is tried again, so
// a write that stops half-way fails with the system's reason instead of passing unseen.
#include <QByteArray>
#include <QFileDevice>

namespace vkm {

inline bool WriteAll(QFileDevice& file, const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

// Closes the file; false when the system reports that the close failed, as it may for a
// file on a network drive whose bytes could not all be stored.
inline bool CloseChecked(QFileDevice& file) {
    file.close();
    return file.error() == QFileDevice::NoError;
}

}  // namespace vkm
