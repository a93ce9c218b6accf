#pragma once
// The logger's eight logging intervals, in the order of its codes: the code its interval
// answer gives, the length and the text the status panel shows. The setting commands
// follow the same order.
#include <QString>
#include <array>
#include <cstdint>

namespace vkm {

struct LoggerInterval {
    std::uint8_t answerCode;
    int seconds;
    const char* text;
};

inline constexpr std::array<LoggerInterval, 8> kLoggerIntervals = {{
    {0xB0, 10, "10 sec"},
    {0xB1, 30, "30 sec"},
    {0xB2, 60, "1 min"},
    {0xB3, 120, "2 min"},
    {0xB4, 300, "5 min"},
    {0xB5, 600, "10 min"},
    {0xB6, 1800, "30 min"},
    {0xB7, 3600, "60 min"},
}};

// The interval of an answer code, or of a length; nullptr for one the logger does not know.
const LoggerInterval* IntervalOfAnswer(std::uint8_t code);
const LoggerInterval* IntervalOfSeconds(int seconds);

// "10 sec", "1 min" ...; empty for a length the logger does not know.
QString IntervalText(int seconds);

// Why a logger's interval is not known: its answer was a code outside the table.
QString UnknownIntervalText();

}  // namespace vkm
