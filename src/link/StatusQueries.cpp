#include "link/StatusQueries.h"

#include <array>
#include <cstdint>
#include <optional>

#include "link/LinkBusy.h"

namespace vkm {
namespace {

// Command bytes of the status exchanges.
constexpr std::uint8_t kQueryChannels = '@';
constexpr std::uint8_t kQueryStoredCount = 'H';
constexpr std::uint8_t kQueryInterval = 0x96;
constexpr std::uint8_t kQueryBattery = 'I';

// Answer bytes (W/R) of every status exchange.
constexpr int kWaitMs = 2000;
constexpr int kReadMs = 300;

constexpr double kVoltsPerCount = 0.00289;

struct IntervalCode {
    std::uint8_t code;
    int seconds;
    const char* text;
};

constexpr std::array<IntervalCode, 8> kIntervals = {{
    {0xB0, 10, "10 sec"},
    {0xB1, 30, "30 sec"},
    {0xB2, 60, "1 min"},
    {0xB3, 120, "2 min"},
    {0xB4, 300, "5 min"},
    {0xB5, 600, "10 min"},
    {0xB6, 1800, "30 min"},
    {0xB7, 3600, "60 min"},
}};

void Request(SerialLink& link, std::uint8_t command) {
    link.DiscardPending();
    link.PutByte(command);
}

// One answer byte (W/R); nullopt when it did not come.
std::optional<std::uint8_t> AnswerByte(SerialLink& link) {
    if (!link.AwaitInput(kWaitMs)) return std::nullopt;
    return link.TakeByte(kReadMs);
}

}  // namespace

void QueryChannels(SerialLink& link, LoggerStatus& status) {
    const LinkBusy busy(link);
    status.ChannelCount = 0;
    Request(link, kQueryChannels);
    if (!link.AwaitInput(kWaitMs)) return;
    const std::uint8_t answer = link.TakeByte(kReadMs);
    if (answer >= 0x40 && answer <= 0x4F) {
        status.ChannelCount = answer - 0x3F;
        status.LoggerType = 1;
    } else if (answer >= 0x60 && answer <= 0x6F) {
        status.ChannelCount = answer - 0x5F;
        status.LoggerType = 2;
    }
}

StatusAnswer<int> StoredCountAnswer(SerialLink& link) {
    const LinkBusy busy(link);
    Request(link, kQueryStoredCount);
    const auto marker = AnswerByte(link);
    const auto low = AnswerByte(link);
    const auto high = AnswerByte(link);
    if (!high) return {0, false};
    const int count = *high * 256 + low.value_or(0);
    return {marker == 'H' ? count / 2 : count, marker && low};
}

StatusAnswer<QString> IntervalAnswer(SerialLink& link, LoggerStatus& status) {
    const LinkBusy busy(link);
    status.IntervalSeconds = 3600;
    Request(link, kQueryInterval);
    const auto code = AnswerByte(link);
    for (const IntervalCode& interval : kIntervals) {
        if (interval.code == code.value_or(0)) {
            status.IntervalSeconds = interval.seconds;
            return {QString::fromLatin1(interval.text), true};
        }
    }
    return {{}, code.has_value()};
}

StatusAnswer<int> BatteryCountAnswer(SerialLink& link) {
    const LinkBusy busy(link);
    Request(link, kQueryBattery);
    const auto low = AnswerByte(link);
    const auto high = AnswerByte(link);
    return {(high.value_or(0) & 0x0F) * 256 + low.value_or(0), low && high};
}

double QueryBattery(SerialLink& link) {
    return QueryBatteryCount(link) * kVoltsPerCount;
}

}  // namespace vkm
