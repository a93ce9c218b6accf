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
// Sets IntervalSeconds; the interval text, empty for an unknown answer.
StatusAnswer<QString> IntervalAnswer(SerialLink& link, LoggerStatus& status);
// The battery's raw count, 0-4095 (the upper bits of the high byte ignored).
StatusAnswer<int> BatteryCountAnswer(SerialLink& link);

// The same, for callers that take the values as they came.
inline int QueryStoredCount(SerialLink& link) {
    return StoredCountAnswer(link).value;
}
inline QString QueryInterval(SerialLink& link, LoggerStatus& status) {
    return IntervalAnswer(link, status).value;
}
inline int QueryBatteryCount(SerialLink& link) {
    return BatteryCountAnswer(link).value;
}
// The battery voltage: the count × 0.00289 V.
double QueryBattery(SerialLink& link);

}  // namespace vkm
