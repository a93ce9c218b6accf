#pragma once
// The ODB text file: a header line (channel count, the local date and minute of the newest
// record, interval), then the raw readings in download order, two characters each, 64 readings a
// line, every line ended by CR LF.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

#include "core/Messages.h"
#include "data/DataView.h"
#include "data/DownloadStore.h"

namespace vkm {

// "2 2024 3 7 9 5 600 " and CR LF: every number followed by one blank.
QByteArray OdbHeaderLine(int channelCount, const QDateTime& reference, int intervalSeconds);

// The whole file, its header at the newest reading the store holds, so that a reader
// stamps the records as the download did, also one cut short; `progress` (if given) is told
// the number of each reading packed.
QByteArray OdbText(const DownloadStore& store, const std::function<void(int)>& progress = {});

// An archive copy: its header at the reference instant, which the copy's name repeats; the
// readings a cut-short copy asked for are kept in the journal beside it.
QByteArray ArchiveCopyText(const DownloadStore& store);

// Writes the file at `path` with the gauge advancing per reading. An existing file is
// replaced only by the complete new one; a failure is shown and gives false.
bool ExportOdb(const QString& path, const DownloadStore& store, Messages& messages, DataView& view);

}  // namespace vkm
