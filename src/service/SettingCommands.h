#pragma once
// The logger's setting commands: channel count, logging interval (with its phase for a
// type-2 logger) and erasing its memory. Every outcome is shown to the user.
#include <QTime>
#include <cstdint>
#include <optional>

#include "core/EventPump.h"
#include "data/DownloadArchive.h"
#include "link/LoggerSession.h"
#include "link/ShowInfo.h"

namespace vkm {

// Command bytes of the "Kanály" and "Interval" menus.
namespace setting {
inline constexpr std::uint8_t kOneChannel = 0x58;   // 'X'
inline constexpr std::uint8_t kTwoChannels = 0x59;  // 'Y'
inline constexpr std::uint8_t kInterval10s = 0x68;  // 'h'
inline constexpr std::uint8_t kInterval30s = 0x69;  // 'i'
inline constexpr std::uint8_t kInterval1m = 0x6A;   // 'j'
inline constexpr std::uint8_t kInterval2m = 0x6B;   // 'k'
inline constexpr std::uint8_t kInterval5m = 0x6C;   // 'l'
inline constexpr std::uint8_t kInterval10m = 0x6D;  // 'm'
inline constexpr std::uint8_t kInterval30m = 0x6E;  // 'n'
inline constexpr std::uint8_t kInterval60m = 0x6F;  // 'o'
}  // namespace setting

// The interval an interval command sets, in seconds; none for any other byte.
std::optional<int> IntervalLength(std::uint8_t command);

// Whole seconds since the clock last passed a multiple of `intervalSeconds` within the hour.
int IntervalPhase(QTime localTime, int intervalSeconds);

// Sends one setting command after the channel query and the empty-memory rule (skipped in
// service mode); a type-2 logger gets its input drained and, for an interval, the phase
// first. Ends with "Info" unless the logger did not answer. Holds the link throughout.
void SendSettingCommand(const LoggerSession& logger, StatusPanel& panel, EventPump& pump,
                        std::uint8_t command);

// "Vymaž": after the user confirms, tells the logger to empty its memory; then "Info". The
// question warns first when the newest download has no copy in `archive`.
void EraseLoggerMemory(const LoggerSession& logger, const DownloadArchive& archive,
                       StatusPanel& panel, EventPump& pump);

}  // namespace vkm
