#include "core/LocalTime.h"

#include <algorithm>
#include <vector>

namespace vkm {
namespace {

constexpr qint64 kDaySeconds = 86400;

int LocalOffsetAt(qint64 utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
}

QDateTime AtOffset(qint64 utcSeconds, int offset) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::OffsetFromUTC, offset);
}

}  // namespace

LocalInstant ResolveLocalTime(const QDate& date, const QTime& time) {
    // The wall time counted as if it were UTC; an instant shows it when wall - offset does.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    // Clocks change at most once a day: the offsets a day apart are all there are.
    const int before = LocalOffsetAt(wall - kDaySeconds);
    const int after = LocalOffsetAt(wall + kDaySeconds);
    std::vector<qint64> instants;
    for (const int offset : {before, after}) {
        const qint64 utc = wall - offset;
        if (LocalOffsetAt(utc) == offset &&
            std::find(instants.begin(), instants.end(), utc) == instants.end()) {
            instants.push_back(utc);
        }
    }
    if (instants.empty())
        return {AtOffset(wall - before, LocalOffsetAt(wall - before)), LocalInstant::Kind::Skipped};
    const qint64 earliest = *std::min_element(instants.begin(), instants.end());
    return {AtOffset(earliest, LocalOffsetAt(earliest)),
            instants.size() > 1 ? LocalInstant::Kind::Repeated : LocalInstant::Kind::Unique};
}

QDateTime WithLocalOffset(const QDateTime& instant) {
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecsSinceEpoch(), Qt::OffsetFromUTC,
                                          LocalOffsetAt(instant.toSecsSinceEpoch()));
}

}  // namespace vkm
