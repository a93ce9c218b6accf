/*
 * Each query holds the link, sends one command byte and takes one to three answer bytes with the
 * same two time-outs. The channel count and the interval are also written to the shared
 * LoggerStatus, while the stored count and the battery count go to the caller alone.
 */
#include "link/StatusQueries.h"

#include <cstdint>
#include <optional>

#include "link/LinkBusy.h"
#include "link/LoggerIntervals.h"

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

// Without the purge, late bytes of an earlier answer would be read as the answer to this command.
void Request(SerialLink& link, std::uint8_t command) {
    link.DiscardPending();
    link.PutByte(command);
}

// One answer byte (W/R); nullopt when it did not come.
std::optional<std::uint8_t> AnswerByte(SerialLink& link) {
    return link.AwaitByte(kWaitMs, kReadMs);
}

}  // namespace

void QueryChannels(SerialLink& link, LoggerStatus& status) {
    const LinkBusy busy(link);
    status.ChannelCount = 0;
    Request(link, kQueryChannels);
    // Silence names no logger, as an answer outside both ranges does.
    const std::uint8_t answer = AnswerByte(link).value_or(0);
    // The low four bits hold the count less one: 0x40 means 1 channel, 0x4F means 16. An answer in
    // neither range leaves LoggerType as it was and the count at 0.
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
    // The low byte comes before the high one. Low 0x10 and high 0x02 make 528, which the marker
    // 'H' halves to 264; with another marker, or none, it stays 528.
    return {marker == 'H' ? count / 2 : count, marker && low};
}

StatusAnswer<int> IntervalAnswer(SerialLink& link, LoggerStatus& status) {
    const LinkBusy busy(link);
    Request(link, kQueryInterval);
    const auto code = AnswerByte(link);
    // A missing byte and an unknown code both end as 0 seconds and replace the earlier interval.
    const LoggerInterval* interval = code ? IntervalOfAnswer(*code) : nullptr;
    status.IntervalSeconds = interval ? interval->seconds : 0;
    return {status.IntervalSeconds, code.has_value()};
}

StatusAnswer<int> BatteryCountAnswer(SerialLink& link) {
    const LinkBusy busy(link);
    Request(link, kQueryBattery);
    const auto low = AnswerByte(link);
    const auto high = AnswerByte(link);
    // High 0xF5 and low 0xDC give 5 * 256 + 220 = 1500, the upper four bits being masked off.
    return {(high.value_or(0) & 0x0F) * 256 + low.value_or(0), low && high};
}

}  // namespace vkm
