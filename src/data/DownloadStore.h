#pragma once
// The only copy of downloaded readings; positions are counted from 1.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace vkm {

struct ShortDate {
    int Day = 0;    // 1-31
    int Month = 0;  // 1-12
    int Year = 0;   // two digits, 0-99
};

struct DownloadStore {
    static constexpr int kPositions = 65536;
    // Index 0 is unused so that reading k lives at position k.
    std::array<std::uint8_t, kPositions + 1> LowBytes{};
    std::array<std::uint8_t, kPositions + 1> HighBytes{};
    std::int32_t ReadingCount = 0;
    std::int32_t ExpectedCount = 0;
    std::uint8_t DataChannelCount = 0;
    ShortDate RefDate;           // date of the last download
    std::int32_t RefSecond = 0;  // seconds after midnight, a multiple of the interval
    // The same reference time as an instant: exports count records back from it in real
    // seconds, so a daylight-saving change inside the download does not shift them.
    QDateTime RefInstant;
    QString SuggestedFileName;

    // Raw 12-bit reading k (1-based); the upper nibble of the high byte is ignored.
    int Reading(int k) const { return (HighBytes[k] & 0x0F) * 256 + LowBytes[k]; }
};

}  // namespace vkm
