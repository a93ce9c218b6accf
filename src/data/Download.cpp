#include "data/Download.h"

#include <algorithm>
#include <cstdint>

#include "data/DownloadArchive.h"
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
void TransferReadings(Program& program, DataView& view, EventPump& pump, std::uint8_t command) {
    SerialLink& link = program.link;
    DownloadStore& store = program.store;
    link.PutByte(command);
    if (!link.AwaitInput(kByteWaitMs)) {
        program.messages.Info(TransferError());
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

// The exchange itself: status queries, then the readings, the link held throughout.
void Exchange(Program& program, DataView& view, EventPump& pump, bool fullMemory) {
    DownloadStore& store = program.store;
    const LinkBusy busy(program.link);
    QueryChannels(program.link, program.status);
    store.DataChannelCount = static_cast<std::uint8_t>(program.status.ChannelCount);
    QueryInterval(program.link, program.status);
    store.ExpectedCount = fullMemory ? kFullMemoryReadings : QueryStoredCount(program.link);
    TakeReference(store, program.now(), program.status.IntervalSeconds);

    if (store.ExpectedCount > 0 && store.DataChannelCount >= 1 &&
        store.DataChannelCount <= kMaxDataChannels) {
        view.ShowGauge(fullMemory ? kFullMemoryGaugeMaximum : store.ExpectedCount);
        TransferReadings(program, view, pump,
                         fullMemory ? kFullMemoryCommand : kStoredReadingsCommand);
    }
}

}  // namespace

bool DownloadReadings(Program& program, DataView& view, EventPump& pump, DownloadCommand command) {
    DownloadStore& store = program.store;
    const bool fullMemory = command == DownloadCommand::FullMemory;

    store.ReadingCount = 0;
    Exchange(program, view, pump, fullMemory);

    // Kept before any box is shown: the user may end the program at the box.
    ArchiveDownload(program.archive, store, program.status.IntervalSeconds, program.messages);

    const bool success = fullMemory
                             ? store.ReadingCount >= 1
                             : store.ReadingCount == store.ExpectedCount && store.ReadingCount > 0;
    if (!success) {
        program.messages.Info(store.ExpectedCount != 0
                                  ? TransferError()
                                  : QStringLiteral("Vkm neobsahuje data ke stažení"));
    }

    store.SuggestedFileName.clear();
    view.SetSaveEnabled(!view.DbfChosen());
    return success;
}

}  // namespace vkm
