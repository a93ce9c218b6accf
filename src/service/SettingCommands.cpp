#include "service/SettingCommands.h"

#include <array>

#include "data/DownloadArchive.h"
#include "link/LinkBusy.h"
#include "link/StatusQueries.h"
#include "service/ServiceExchanges.h"

namespace vkm {
namespace {

constexpr std::array kIntervalSeconds = {10, 30, 60, 120, 300, 600, 1800, 3600};
constexpr std::uint8_t kEraseCommand = 0xAC;
constexpr int kDrainWaitMs = 10;

void ShowNoConnection(Messages& messages) {
    messages.Info(QStringLiteral("Není spojení s VKM"));
}

}  // namespace

std::optional<int> IntervalLength(std::uint8_t command) {
    if (command < setting::kInterval10s || command > setting::kInterval60m) return std::nullopt;
    return kIntervalSeconds[std::size_t(command - setting::kInterval10s)];
}

int IntervalPhase(QTime localTime, int intervalSeconds) {
    return (localTime.minute() * 60 + localTime.second()) % intervalSeconds;
}

void SendSettingCommand(Program& program, StatusPanel& panel, EventPump& pump,
                        std::uint8_t command) {
    SerialLink& link = program.link;
    LoggerStatus& status = program.status;
    const LinkBusy busy(link);

    QueryChannels(link, status);
    if (status.ChannelCount < 1) {
        ShowNoConnection(program.messages);
        return;
    }
    // Settings are changed only on an empty logger, unless a technician is servicing it.
    if (!program.settings.ServiceMode && QueryStoredCount(link) != 0) {
        program.messages.Info(QStringLiteral("Paměť dat není prázdná!"));
        ShowInfo(program, panel, pump);
        return;
    }
    if (status.LoggerType == 2) {
        status.IntervalSeconds = 0;
        DrainInput(link, kDrainWaitMs);
        if (const auto length = IntervalLength(command)) status.IntervalSeconds = *length;
        if (status.IntervalSeconds > 0) {
            SendParameter(link, IntervalPhase(program.now().time(), status.IntervalSeconds));
        }
    }
    link.PutByte(command);
    ShowInfo(program, panel, pump);
}

void EraseLoggerMemory(Program& program, StatusPanel& panel, EventPump& pump) {
    const bool confirmed = program.messages.Confirm(
        EraseQuestion(program.archive, QStringLiteral("Skutečně chcete vymazat data v VKM ?")));
    const LinkBusy busy(program.link);
    if (confirmed) program.link.PutByte(kEraseCommand);
    ShowInfo(program, panel, pump);
}

}  // namespace vkm
