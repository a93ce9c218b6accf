#pragma once
// The four status exchanges: channel count and logger type, stored count,
// logging interval, battery voltage. Each purges, sends its byte, reads its answer.
#include <QString>

#include "link/LoggerStatus.h"
#include "link/SerialLink.h"

namespace vkm {

void QueryChannels(SerialLink& link, LoggerStatus& status);
int QueryStoredCount(SerialLink& link);
// Sets IntervalSeconds; returns the interval text, empty for an unknown answer.
QString QueryInterval(SerialLink& link, LoggerStatus& status);
// The battery's raw count, 0-4095 (the upper bits of the high byte ignored).
int QueryBatteryCount(SerialLink& link);
// The battery voltage: the count × 0.00289 V.
double QueryBattery(SerialLink& link);

}  // namespace vkm
