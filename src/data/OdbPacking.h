#pragma once
// How an ODB file packs its readings: a reading r (0-4095) is the two characters
// 32 + r mod 128 and 32 + r div 128, 64 readings a line, every line ended by CR LF.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace vkm::odb {

inline constexpr int kCharBase = 32;
inline constexpr int kLowRange = 128;
inline constexpr int kHighChars = 4096 / kLowRange;
inline constexpr int kReadingsPerLine = 64;
inline constexpr qsizetype kLineChars = 2 * kReadingsPerLine;
inline constexpr char kLineEnd[] = "\r\n";
inline constexpr qsizetype kLineEndChars = sizeof kLineEnd - 1;

inline void AppendReading(QByteArray& line, int raw) {
    line += static_cast<char>(kCharBase + raw % kLowRange);
    line += static_cast<char>(kCharBase + raw / kLowRange);
}

// The reading packed as `low` and `high`; nothing when either character is out of range.
inline std::optional<std::uint16_t> UnpackReading(char low, char high) {
    const int lowPart = static_cast<std::uint8_t>(low) - kCharBase;
    const int highPart = static_cast<std::uint8_t>(high) - kCharBase;
    if (lowPart < 0 || lowPart >= kLowRange || highPart < 0 || highPart >= kHighChars)
        return std::nullopt;
    return static_cast<std::uint16_t>(highPart * kLowRange + lowPart);
}

}  // namespace vkm::odb
