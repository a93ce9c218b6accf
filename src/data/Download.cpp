#include "data/Download.h"

#include <algorithm>
#include <cstdint>

#include "data/DownloadArchive.h"
#include "data/LoadedData.h"
#include "data/RecordStamps.h"
#include "link/LinkBusy.h"
#include "link/StatusQueries.h"

namespace vkm {
namespace {

// Download commands: the logger answers one leading byte, then two bytes per reading,
// oldest first, low byte before high byte.
constexpr std::uint8_t kStoredReadingsCommand = 'F';
constexpr std::uint8_t kFullMemoryCommand = 'E';
// Every byte of the transfer: wait for input, then take it.
constexpr int kByteWaitMs = 2000;
constexpr int kByteReadMs = 100;

constexpr int kFullMemoryReadings = 0x7FFF;
constexpr int kFullMemoryGaugeMaximum = 0x8000;
constexpr int kMaxDataChannels = 8;

QString TransferError() {
    return QStringLiteral("Chyba v přenosu");
}

// Sends the command byte and reads readings into positions 1, 2, ... until ExpectedCount
// are in or the logger falls silent. A reading counts only when both its bytes came, so a
// logger that stops inside a reading leaves no half-old value behind.
void TransferReadings(const DataSession& session, DataView& view, EventPump& pump,
                      std::uint8_t command) {
    SerialLink& link = session.logger.link;
    DownloadStore& store = session.store;
    link.PutByte(command);
    if (!link.AwaitInput(kByteWaitMs)) {
        session.logger.messages.Info(TransferError());
        return;
    }
    link.TakeByte(kByteReadMs);  // the leading byte carries nothing
    const int last = std::min(store.ExpectedCount, DownloadStore::kPositions);
    for (int k = 1; k <= last; ++k) {
        if (!link.AwaitInput(kByteWaitMs)) return;
        const std::uint8_t low = link.TakeByte(kByteReadMs);
        if (!link.AwaitInput(kByteWaitMs)) return;
        store.LowBytes[k] = low;
        store.HighBytes[k] = link.TakeByte(kByteReadMs);
        store.ReadingCount = k;
        view.SetGaugeProgress(k);
        pump.LetWindowRepaint();
    }
}

// The exchange itself: status queries, then the readings, the link held throughout. The
// download takes the channel count, interval and reference time the logger has now.
void Exchange(const DataSession& session, DataView& view, EventPump& pump, bool fullMemory) {
    const LoggerSession& logger = session.logger;
    DownloadStore& store = session.store;
    const LinkBusy busy(logger.link);
    QueryChannels(logger.link, logger.status);
    store.DataChannelCount = static_cast<std::uint8_t>(logger.status.ChannelCount);
    store.LoggerType = logger.status.LoggerType;
    QueryInterval(logger.link, logger.status);
    store.IntervalSeconds = logger.status.IntervalSeconds;
    store.ExpectedCount = fullMemory ? kFullMemoryReadings : QueryStoredCount(logger.link);
    TakeReference(store, logger.now());

    if (store.ExpectedCount > 0 && store.DataChannelCount >= 1 &&
        store.DataChannelCount <= kMaxDataChannels) {
        view.ShowGauge(fullMemory ? kFullMemoryGaugeMaximum : store.ExpectedCount);
        TransferReadings(session, view, pump,
                         fullMemory ? kFullMemoryCommand : kStoredReadingsCommand);
    }
}

// A new download replaces whatever was downloaded or opened before, whole.
void StartNewDownload(DownloadStore& store, const QString& portName) {
    store.ReadingCount = 0;
    store.Source = DownloadSource::Logger;
    store.SourcePath = portName;
    store.ArchivePath.clear();
    store.Complete = false;
}

}  // namespace

bool DownloadReadings(const DataSession& session, DataView& view, EventPump& pump,
                      DownloadCommand command) {
    DownloadStore& store = session.store;
    Messages& messages = session.logger.messages;
    const bool fullMemory = command == DownloadCommand::FullMemory;

    StartNewDownload(store, session.logger.settings.PortName);
    Exchange(session, view, pump, fullMemory);
    // "FullMem" reads until the logger falls silent: whatever came is all there was.
    const bool success = fullMemory
                             ? store.ReadingCount >= 1
                             : store.ReadingCount == store.ExpectedCount && store.ReadingCount > 0;
    store.Complete = success;

    // Kept before any box is shown: the user may end the program at the box.
    ArchiveDownload(session.archive, store, messages);
    view.ShowLoadedData(LoadedDataText(store));
    if (!success) {
        messages.Info(store.ExpectedCount != 0 ? TransferError()
                                               : QStringLiteral("Vkm neobsahuje data ke stažení"));
    }

    store.SuggestedFileName.clear();
    view.SetSaveEnabled(!view.DbfChosen());
    return success;
}

}  // namespace vkm
