/*
 * Makes a name usable as a file name: replace, trim, then look for device names, since trimming
 * can uncover one (" CON" becomes "CON").
 */
#include "data/FileNames.h"

#include <QRegularExpression>

namespace vkm {

QString CleanFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) clean += (c.unicode() < 32 || forbidden.contains(c)) ? u'_' : c;

    // A name of nothing but blanks and dots ends up empty.
    qsizetype begin = 0;
    qsizetype end = clean.size();
    auto isEdge = [](QChar c) { return c == u' ' || c == u'.'; };
    while (begin < end && isEdge(clean[begin])) ++begin;
    while (end > begin && isEdge(clean[end - 1])) --end;
    clean = clean.mid(begin, end - begin);

    // Windows reserves these names with any extension.
    static const QRegularExpression deviceName(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\.|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto device = deviceName.match(clean);
    // The mark goes before the extension: "com1.txt" becomes "com1_.txt".
    if (device.hasMatch()) clean.insert(device.capturedLength(1), u'_');
    return clean;
}

}  // namespace vkm
