/*
 * Carries out the menu commands that change the logger, each as one exchange under a LinkBusy
 * hold. A setting passes its gates in a fixed order: the channels are queried, the memory must be
 * known empty unless service mode is on, a type-2 logger gets its interval phase, and only then
 * does the command byte go out. ShowInfo closes the exchange while the link is still held, except
 * when no channel was reported.
 */
#include "service/SettingCommands.h"

#include "link/LinkBusy.h"
#include "link/LoggerIntervals.h"
#include "link/StatusQueries.h"
#include "service/ServiceExchanges.h"

namespace vkm {
namespace {

constexpr std::uint8_t kEraseCommand = 0xAC;
constexpr int kDrainWaitMs = 10;

bool KnownEmpty(const StatusAnswer<int>& storedCount) {
    return storedCount.whole && storedCount.value == 0;
}

void ShowNoConnection(Messages& messages) {
    messages.Info(QStringLiteral("Není spojení s VKM"));
}

}  // namespace

std::optional<int> IntervalLength(std::uint8_t command) {
    // Bytes 0x68 to 0x6F map to table entries 0 to 7, so 0x6C picks entry 4; this check keeps the
    // index below inside that range.
    if (command < setting::kInterval10s || command > setting::kInterval60m) return std::nullopt;
    // The commands set the intervals in the order of the logger's codes.
    return kLoggerIntervals[std::size_t(command - setting::kInterval10s)].seconds;
}

int IntervalPhase(QTime localTime, int intervalSeconds) {
    // At 14:07:25 with 300 s this is (420 + 25) % 300 = 145. `intervalSeconds` must not be zero.
    return (localTime.minute() * 60 + localTime.second()) % intervalSeconds;
}

void SendSettingCommand(const LoggerSession& logger, StatusPanel& panel, EventPump& pump,
                        std::uint8_t command) {
    SerialLink& link = logger.link;
    LoggerStatus& status = logger.status;
    const LinkBusy busy(link);

    QueryChannels(link, status);
    if (status.ChannelCount < 1) {
        ShowNoConnection(logger.messages);
        return;
    }
    // Settings are changed only on an empty logger, unless a technician is servicing it. A
    // count cut short is not known to be empty: the logger may hold data.
    if (!logger.settings.ServiceMode && !KnownEmpty(StoredCountAnswer(link))) {
        logger.messages.Info(QStringLiteral("Paměť dat není prázdná!"));
        ShowInfo(logger, panel, pump);
        return;
    }
    if (status.LoggerType == 2) {
        status.IntervalSeconds = 0;
        DrainInput(link, kDrainWaitMs);
        // A channel command has no interval, so the status keeps 0 and no phase is sent.
        if (const auto length = IntervalLength(command)) status.IntervalSeconds = *length;
        if (status.IntervalSeconds > 0) {
            SendParameter(link, IntervalPhase(logger.now().time(), status.IntervalSeconds));
        }
    }
    link.PutByte(command);
    ShowInfo(logger, panel, pump);
}

void EraseLoggerMemory(const LoggerSession& logger, const DownloadArchive& archive,
                       StatusPanel& panel, EventPump& pump) {
    const bool confirmed = logger.messages.Confirm(
        EraseQuestion(archive, QStringLiteral("Skutečně chcete vymazat data v VKM ?")));
    // Taken after the question, so the link is not held here while the user decides.
    const LinkBusy busy(logger.link);
    if (confirmed) logger.link.PutByte(kEraseCommand);
    ShowInfo(logger, panel, pump);
}

}  // namespace vkm
