#pragma once
// The logger's behaviour without any transport: one received byte in, the answer bytes out.
#include <cstdint>
#include <vector>

#include "sim/LoggerConfig.h"

namespace vkm::sim {

using Bytes = std::vector<std::uint8_t>;

// Bytes the logger understands. Bytes outside this list are ignored without an answer.
namespace command {
inline constexpr std::uint8_t kChannels = 0x40;     // '@'
inline constexpr std::uint8_t kBattery = 0x49;      // 'I'
inline constexpr std::uint8_t kStoredCount = 0x48;  // 'H'
inline constexpr std::uint8_t kInterval = 0x96;
inline constexpr std::uint8_t kParameterBlock = 0x50;  // 'P'
inline constexpr std::uint8_t kMeasure = 0x42;         // 'B'
inline constexpr std::uint8_t kDownload = 0x46;        // 'F'
inline constexpr std::uint8_t kFullMemory = 0x45;      // 'E'
inline constexpr std::uint8_t kCalibration = 0x51;     // 'Q'
inline constexpr std::uint8_t kOneChannel = 0x58;      // 'X'
inline constexpr std::uint8_t kTwoChannels = 0x59;     // 'Y'
inline constexpr std::uint8_t kErase = 0xAC;
inline constexpr std::uint8_t kFirstIntervalSetting = 0x68;  // 'h' 10 s ... 'o' 60 min
inline constexpr std::uint8_t kLastIntervalSetting = 0x6F;
inline constexpr std::uint8_t kFirstRangeSetting = 0x70;   // range of channel 1 ... 8
inline constexpr std::uint8_t kFirstOffsetSetting = 0x78;  // offset of channel 1 ... 8
inline constexpr std::uint8_t kLastOffsetSetting = 0x7F;
inline constexpr std::uint8_t kFirstParameterByte = 0xB0;  // 0xB0-0xBF, 0xC0-0xCF, 0xD0-0xDF
inline constexpr std::uint8_t kLastParameterByte = 0xDF;
}  // namespace command

class Logger {
  public:
    explicit Logger(LoggerConfig config = {});

    // What the logger sends back for one received byte (with the content faults applied).
    Bytes Respond(std::uint8_t received);

    LoggerConfig& Config() { return config_; }
    const LoggerConfig& Config() const { return config_; }
    // The 12-bit value the parameter bytes have assembled so far.
    std::uint16_t PendingParameter() const { return pendingParameter_; }

  private:
    Bytes Answer(std::uint8_t received);
    Bytes WithContentFaults(Bytes answer) const;

    std::uint8_t ChannelAnswer() const;
    Bytes StoredCountAnswer() const;
    Bytes ReadingsAnswer(std::uint8_t leading, std::size_t count);
    Bytes MeasurementAnswer();
    Bytes CalibrationTable() const;
    Bytes TakeParameterByte(std::uint8_t received);
    Bytes StoreCalibration(std::uint8_t received);
    void SetInterval(std::uint8_t received);
    void Erase();

    void AppendReading(Bytes& out, std::uint16_t reading);
    std::uint16_t MemoryReading(std::size_t index) const;
    std::uint8_t HighNibbleNoise();

    LoggerConfig config_;
    std::uint16_t pendingParameter_ = 0;
    std::size_t measurements_ = 0;  // 'B' requests so far: the pattern moves on with each
    std::uint32_t noiseState_ = 1;  // deterministic source of junk upper nibbles
};

}  // namespace vkm::sim
