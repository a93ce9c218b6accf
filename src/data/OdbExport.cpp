#include "data/OdbExport.h"

#include <QFile>

#include "data/ExportFailure.h"
#include "data/FileReplacement.h"

namespace vkm {
namespace {

// A reading r (0-4095) is the two characters 32 + r mod 128 and 32 + r div 128.
constexpr int kCharBase = 32;
constexpr int kLowRange = 128;
constexpr int kReadingsPerLine = 64;
constexpr qsizetype kLineChars = 2 * kReadingsPerLine;
constexpr char kLineEnd[] = "\r\n";

void AppendReading(QByteArray& line, int raw) {
    line += static_cast<char>(kCharBase + raw % kLowRange);
    line += static_cast<char>(kCharBase + raw / kLowRange);
}

void WriteLine(QFile& file, QByteArray& line) {
    line += kLineEnd;
    file.write(line);
    line.clear();
}

}  // namespace

QByteArray OdbHeaderLine(int channelCount, const QDateTime& savedAt, int intervalSeconds) {
    const QDate date = savedAt.date();
    const QTime time = savedAt.time();
    QByteArray line;
    for (const int number : {channelCount, date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), intervalSeconds}) {
        line += QByteArray::number(number) + ' ';
    }
    return line + kLineEnd;
}

bool ExportOdb(const QString& path, const DownloadStore& store, int intervalSeconds,
               const QDateTime& savedAt, Messages& messages, DataView& view) {
    FileReplacement replacement(path);
    QFile file(replacement.WorkPath());
    if (replacement.WorkPath().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return ShowExportFailure(messages, path, replacement.WorkPath().isEmpty() ? replacement.Error()
                                                                                 : file.errorString());
    }
    file.write(OdbHeaderLine(store.DataChannelCount, savedAt, intervalSeconds));

    view.RepaintWindow();
    view.ShowGauge(store.ReadingCount);
    QByteArray line;
    line.reserve(kLineChars + 2);
    for (int k = 1; k <= store.ReadingCount; ++k) {
        AppendReading(line, store.Reading(k));
        view.SetGaugeProgress(k);
        if (line.size() >= kLineChars) WriteLine(file, line);
    }
    if (!line.isEmpty()) WriteLine(file, line);

    file.close();
    if (file.error() != QFileDevice::NoError) return ShowExportFailure(messages, path, file.errorString());
    if (!replacement.Commit()) return ShowExportFailure(messages, path, replacement.Error());
    return true;
}

}  // namespace vkm
