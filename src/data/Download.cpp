#include "data/Download.h"

#include <algorithm>
#include <cstdint>
#include <memory>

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

// Sends the command byte and reads up to `last` readings into positions 1, 2, ... until
// they are in, the logger falls silent or the user stops. A reading counts only when both
// its bytes came, so a logger that stops inside a reading leaves no half-old value behind.
void TransferReadings(const DataSession& session, DownloadStore& store, DataView& view,
                      EventPump& pump, std::uint8_t command, int last) {
    SerialLink& link = session.logger.link;
    link.PutByte(command);
    // The leading byte carries nothing.
    if (!link.AwaitByte(kByteWaitMs, kByteReadMs)) {
        if (!pump.StopRequested()) session.logger.messages.Info(TransferError());
        return;
    }
    for (int k = 1; k <= std::min(last, DownloadStore::kPositions); ++k) {
        const auto low = link.AwaitByte(kByteWaitMs, kByteReadMs);
        if (!low) return;
        const auto high = link.AwaitByte(kByteWaitMs, kByteReadMs);
        if (!high) return;
        store.LowBytes[k] = *low;
        store.HighBytes[k] = *high;
        store.ReadingCount = k;
        view.SetGaugeProgress(k);
        pump.LetWindowRepaint();
        if (pump.StopRequested()) return;
    }
}

// The exchange itself: status queries, then the readings, the link held throughout, the
// user's stop request asked before every step. The download takes the channel count,
// interval and reference time the logger has now. False when the stored count came cut
// short or was not asked for before a stop: nothing is transferred then.
bool Exchange(const DataSession& session, DownloadStore& store, DataView& view, EventPump& pump,
              bool fullMemory) {
    const LoggerSession& logger = session.logger;
    const LinkBusy busy(logger.link);
    if (pump.StopRequested()) return false;
    QueryChannels(logger.link, logger.status);
    store.DataChannelCount = static_cast<std::uint8_t>(logger.status.ChannelCount);
    // A logger that did not answer has no type, whatever the previous one had.
    store.LoggerType = store.DataChannelCount >= 1 ? logger.status.LoggerType : 0;
    if (pump.StopRequested()) return false;
    store.IntervalSeconds = IntervalAnswer(logger.link, logger.status).value;
    if (pump.StopRequested()) return false;
    // "FullMem" asks for no count: the logger sends until it falls silent.
    const StatusAnswer<int> count =
        fullMemory ? StatusAnswer<int>{0, true} : StoredCountAnswer(logger.link);
    store.ExpectedCount = count.value;
    TakeReference(store, logger.now());
    if (pump.StopRequested() || !count.whole) return count.whole;

    const int last = fullMemory ? kFullMemoryReadings : store.ExpectedCount;
    if (last > 0 && store.DataChannelCount >= 1 && store.DataChannelCount <= kMaxDataChannels) {
        view.ShowGauge(fullMemory ? kFullMemoryGaugeMaximum : store.ExpectedCount);
        TransferReadings(session, store, view, pump,
                         fullMemory ? kFullMemoryCommand : kStoredReadingsCommand, last);
    }
    return true;
}

// Judges what came by the download alone; says what went wrong.
DownloadResult Judge(const DownloadStore& store, Messages& messages, bool countWhole,
                     bool fullMemory) {
    if (store.Complete) return DownloadResult::Done;
    // Silent from the first query on: no logger, rather than an empty one.
    if (store.DataChannelCount < 1 && !countWhole) {
        messages.Info(QStringLiteral("Není spojení s VKM"));
        return DownloadResult::NoLogger;
    }
    if (countWhole && !fullMemory && store.ExpectedCount == 0) {
        messages.Info(QStringLiteral("Vkm neobsahuje data ke stažení"));
        return DownloadResult::NoData;
    }
    messages.Info(TransferError());
    return DownloadResult::Failed;
}

// A new download starts from nothing: what the logger does not tell stays unknown.
std::shared_ptr<DownloadStore> NewDownload(const QString& portName) {
    auto store = std::make_shared<DownloadStore>();
    store->Source = DownloadSource::Logger;
    store->SourcePath = portName;
    return store;
}

}  // namespace

DownloadResult DownloadReadings(const DataSession& session, DataView& view, EventPump& pump,
                                DownloadCommand command) {
    const bool fullMemory = command == DownloadCommand::FullMemory;

    const auto made = NewDownload(session.logger.settings.PortName);
    DownloadStore& store = *made;
    const bool countWhole = Exchange(session, store, view, pump, fullMemory);
    // "FullMem" reads until the logger falls silent: whatever came is all there was. A
    // download the user stopped is incomplete whatever came.
    const bool stopped = pump.StopRequested();
    store.Complete = !stopped && (fullMemory ? store.ReadingCount >= 1
                                             : store.ReadingCount == store.ExpectedCount &&
                                                   store.ReadingCount > 0);

    // Kept before any box is shown: the user may end the program at the box.
    ArchiveDownload(session.archive, store, session.logger.messages);
    session.download.Replace(made);
    view.ShowLoadedData(LoadedDataText(store));

    const DownloadResult result =
        stopped ? DownloadResult::Stopped
                : Judge(store, session.logger.messages, countWhole, fullMemory);
    view.SetSaveEnabled(!view.DbfChosen());
    return result;
}

}  // namespace vkm
