/*
 * Hashes what identifies a download, in a fixed order and with fixed number widths.
 */
#include "history/DownloadIdentity.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace vkm {
namespace {

template <typename Number>
void AddNumber(QCryptographicHash& hash, Number value) {
    // The hash takes the bytes as they lie in memory, so without this a big-endian machine would
    // give another identity for the same download.
    const Number little = qToLittleEndian(value);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&little), sizeof little));
}

}  // namespace

QString DownloadIdentity(const DownloadStore& store) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Changing this prefix, the widths or the order changes the identities, and downloads stored
    // under the old ones are no longer found.
    hash.addData(QByteArrayView("vkm-download-1"));
    AddNumber<qint64>(hash, store.RefInstant.toSecsSinceEpoch());
    AddNumber<qint32>(hash, store.IntervalSeconds);
    AddNumber<qint32>(hash, store.DataChannelCount);
    AddNumber<qint32>(hash, store.ReadingCount);
    for (int k = 1; k <= store.ReadingCount; ++k)
        AddNumber<quint16>(hash, static_cast<quint16>(store.Reading(k)));
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace vkm
