/*
 * Packs the raw readings of a download into the text of an ODB file. Both text builders share one
 * packing loop and differ in the instant their header carries: the newest held stamp for an
 * export, the reference instant for an archive copy. ExportOdb finishes the whole text, moving the
 * gauge as it goes, before the file writer is called.
 */
#include "data/OdbExport.h"

#include "data/DownloadRecords.h"
#include "data/WriteExportFile.h"

namespace vkm {
namespace {

// A reading r (0-4095) is the two characters 32 + r mod 128 and 32 + r div 128.
constexpr int kCharBase = 32;
constexpr int kLowRange = 128;
constexpr int kReadingsPerLine = 64;
constexpr qsizetype kLineChars = 2 * kReadingsPerLine;
constexpr char kLineEnd[] = "\r\n";

// Low part first: 1000 is 7 * 128 + 104, so it becomes the character codes 136 and 39.
void AppendReading(QByteArray& line, int raw) {
    line += static_cast<char>(kCharBase + raw % kLowRange);
    line += static_cast<char>(kCharBase + raw / kLowRange);
}

void EndLine(QByteArray& text, QByteArray& line) {
    text += line + kLineEnd;
    line.clear();
}

}  // namespace

QByteArray OdbHeaderLine(int channelCount, const QDateTime& reference, int intervalSeconds) {
    const QDate date = reference.date();
    const QTime time = reference.time();
    QByteArray line;
    for (const int number : {channelCount, date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), intervalSeconds}) {
        line += QByteArray::number(number) + ' ';
    }
    return line + kLineEnd;
}

namespace {

QByteArray OdbTextFrom(const DownloadStore& store, const QDateTime& header,
                       const std::function<void(int)>& progress) {
    // The whole file is at most about 133 KB: it is built in memory and written at once.
    QByteArray text = OdbHeaderLine(store.DataChannelCount, header, store.IntervalSeconds);
    QByteArray line;
    for (int k = 1; k <= store.ReadingCount; ++k) {
        AppendReading(line, store.Reading(k));
        if (progress) progress(k);
        if (line.size() >= kLineChars) EndLine(text, line);
    }
    // 130 readings leave 4 characters for a short last line. A multiple of 64 leaves none, and no
    // blank line is written, which ParseOdb would refuse.
    if (!line.isEmpty()) EndLine(text, line);
    return text;
}

}  // namespace

QByteArray OdbText(const DownloadStore& store, const std::function<void(int)>& progress) {
    return OdbTextFrom(store, NewestHeldStamp(store), progress);
}

QByteArray ArchiveCopyText(const DownloadStore& store) {
    return OdbTextFrom(store, store.RefInstant, {});
}

bool ExportOdb(const QString& path, const DownloadStore& store, Messages& messages,
               DataView& view) {
    view.RepaintWindow();
    view.ShowGauge(store.ReadingCount);
    const QByteArray text = OdbText(store, [&view](int k) { view.SetGaugeProgress(k); });

    return WriteExportFile(path, text, messages);
}

}  // namespace vkm
