#pragma once
// The four status exchanges: channel count and logger type, stored count,
// logging interval, battery voltage. Each purges, sends its byte, reads its answer.
#include <QString>

#include "link/LoggerStatus.h"
#include "link/SerialLink.h"

namespace vkm {

// An answer's value as the program uses it, and whether every byte of the answer came
// (a missing byte counts as 0 in the value).
template <class T>
struct StatusAnswer {
    T value{};
    bool whole = false;
};

void QueryChannels(SerialLink& link, LoggerStatus& status);
// The stored count; 0 when the last byte of the answer does not come.
StatusAnswer<int> StoredCountAnswer(SerialLink& link);
// The logging interval in seconds, also kept as IntervalSeconds: 0 when the answer did not
// come (not whole) or is a code the program does not know (whole).
StatusAnswer<int> IntervalAnswer(SerialLink& link, LoggerStatus& status);
// The battery's raw count, 0-4095 (the upper bits of the high byte ignored).
StatusAnswer<int> BatteryCountAnswer(SerialLink& link);

}  // namespace vkm
