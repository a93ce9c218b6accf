// Every answer the simulated logger gives, byte by byte.
#include "sim/Logger.h"

#include <algorithm>
#include <utility>

namespace vkm::sim {

namespace {

constexpr std::uint8_t LowByte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
constexpr std::uint8_t HighByte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

void AppendWord(Bytes& out, std::uint16_t value) {
    out.push_back(LowByte(value));
    out.push_back(HighByte(value));
}

}  // namespace

Logger::Logger(LoggerConfig config) : config_(std::move(config)) {}

Bytes Logger::Respond(std::uint8_t received) {
    if (config_.faults.silent) return {};
    return WithContentFaults(Answer(received));
}

Bytes Logger::Answer(std::uint8_t received) {
    using namespace command;
    const bool type2 = config_.type == 2;
    if (received >= kFirstParameterByte && received <= kLastParameterByte) {
        return type2 ? TakeParameterByte(received) : Bytes{};
    }
    if (received >= kFirstIntervalSetting && received <= kLastIntervalSetting) {
        SetInterval(received);
        return {};
    }
    if (received >= kFirstRangeSetting && received <= kLastOffsetSetting) {
        return type2 ? StoreCalibration(received) : Bytes{};
    }
    switch (received) {
        case kChannels:
            return {ChannelAnswer()};
        case kStoredCount:
            return StoredCountAnswer();
        case kInterval:
            return {config_.intervalCode};
        case kBattery:
            return {config_.battery[0], config_.battery[1]};
        case kParameterBlock:
            return type2 ? config_.parameterBlock : Bytes{};
        case kMeasure:
            return MeasurementAnswer();
        case kDownload:
            return ReadingsAnswer(
                kDownload,
                std::min(config_.readings.size(),
                         config_.faults.sendOnlyReadings.value_or(config_.readings.size())));
        case kFullMemory:
            return ReadingsAnswer(kFullMemory,
                                  config_.fullMemoryReadings.value_or(config_.readings.size()));
        case kCalibration:
            return type2 ? CalibrationTable() : Bytes{};
        case kOneChannel:
            config_.channels = 1;
            return {};
        case kTwoChannels:
            config_.channels = 2;
            return {};
        case kErase:
            Erase();
            return {};
        default:
            return {};
    }
}

// The answer cut short, then the junk in front of it; no answer stays no answer.
Bytes Logger::WithContentFaults(Bytes answer) const {
    const Faults& faults = config_.faults;
    if (faults.cutAnswersAfter && answer.size() > *faults.cutAnswersAfter) {
        answer.resize(*faults.cutAnswersAfter);
    }
    if (answer.empty() || faults.junkBefore.empty()) return answer;
    Bytes out = faults.junkBefore;
    out.insert(out.end(), answer.begin(), answer.end());
    return out;
}

// '@': 0x40 + channels - 1 for type 1, 0x60 + channels - 1 for type 2.
std::uint8_t Logger::ChannelAnswer() const {
    if (config_.channelAnswer) return *config_.channelAnswer;
    const int base = config_.type == 1 ? 0x40 : 0x60;
    return static_cast<std::uint8_t>(base + config_.channels - 1);
}

// 'H': marker, low, high of the stored count; with marker 'H' the count is doubled.
Bytes Logger::StoredCountAnswer() const {
    std::size_t count = config_.readings.size();
    if (config_.countMarker == command::kStoredCount) count *= 2;
    const auto reported = config_.countOverride.value_or(
        static_cast<std::uint16_t>(std::min<std::size_t>(count, 0xFFFF)));
    return {config_.countMarker, LowByte(reported), HighByte(reported)};
}

// 'F', 'E': the command's echo as leading byte, then low, high of each reading, oldest first.
Bytes Logger::ReadingsAnswer(std::uint8_t leading, std::size_t count) {
    Bytes out;
    out.reserve(1 + 2 * count);
    out.push_back(leading);
    for (std::size_t i = 0; i < count; ++i) AppendReading(out, MemoryReading(i));
    return out;
}

// 'B': echo 'B', then low, high of a fresh reading of every channel.
Bytes Logger::MeasurementAnswer() {
    const auto channels = static_cast<std::size_t>(std::max(config_.channels, 1));
    Bytes out{command::kMeasure};
    for (std::size_t c = 0; c < channels; ++c) {
        const std::uint16_t reading =
            c < config_.liveReadings.size()
                ? config_.liveReadings[c]
                : PatternReading(measurements_ * channels + c, config_.channels);
        AppendReading(out, reading);
    }
    ++measurements_;
    return out;
}

// 'Q': the eight ranges, then the eight offsets, 16-bit little-endian each.
Bytes Logger::CalibrationTable() const {
    Bytes out;
    out.reserve(32);
    for (std::uint16_t range : config_.ranges) AppendWord(out, range);
    for (std::uint16_t offset : config_.offsets) AppendWord(out, offset);
    return out;
}

// 0xB0 + bits 0-3, 0xC0 + bits 4-7, 0xD0 + bits 8-11 of the pending value; each is echoed.
Bytes Logger::TakeParameterByte(std::uint8_t received) {
    const int shift = 4 * ((received - command::kFirstParameterByte) / 16);
    pendingParameter_ = static_cast<std::uint16_t>((pendingParameter_ & ~(0xF << shift)) |
                                                   ((received & 0x0F) << shift));
    return {received};
}

// 0x70-0x77 store the pending value as range, 0x78-0x7F as offset of channel 1-8; echoed.
Bytes Logger::StoreCalibration(std::uint8_t received) {
    const int index = received - command::kFirstRangeSetting;
    auto& table = index < 8 ? config_.ranges : config_.offsets;
    table[static_cast<std::size_t>(index % 8)] = std::exchange(pendingParameter_, 0);
    return {received};
}

// 'h'-'o' set the interval (no answer); a type-2 logger takes the pending value as its phase.
void Logger::SetInterval(std::uint8_t received) {
    config_.intervalCode =
        static_cast<std::uint8_t>(0xB0 + received - command::kFirstIntervalSetting);
    if (config_.type == 2) config_.intervalPhase = std::exchange(pendingParameter_, 0);
}

void Logger::Erase() {
    config_.readings.clear();
    config_.countOverride.reset();
}

void Logger::AppendReading(Bytes& out, std::uint16_t reading) {
    std::uint8_t high = HighByte(reading);
    if (config_.faults.noisyHighNibbles)
        high = static_cast<std::uint8_t>(high | HighNibbleNoise() << 4);
    out.push_back(LowByte(reading));
    out.push_back(high);
}

// Beyond the stored readings the memory still holds the demo pattern.
std::uint16_t Logger::MemoryReading(std::size_t index) const {
    return index < config_.readings.size() ? config_.readings[index]
                                           : PatternReading(index, config_.channels);
}

// 1-15, never 0, so every noisy high byte really differs from a clean one.
std::uint8_t Logger::HighNibbleNoise() {
    noiseState_ = noiseState_ * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(1 + (noiseState_ >> 16) % 15);
}

}  // namespace vkm::sim
