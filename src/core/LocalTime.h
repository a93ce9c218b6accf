#pragma once
// Local wall-clock times as instants. Around a daylight-saving change a wall time can
// be missing (the spring gap) or shown twice (the autumn hour); each gets one instant.
#include <QDateTime>

namespace vkm {

struct LocalInstant {
    enum class Kind {
        Unique,    // the wall time was shown once
        Skipped,   // in the spring gap: read with the offset in force before the change
        Repeated,  // in the autumn hour: the earlier of its two instants
    };
    QDateTime instant;  // Qt::OffsetFromUTC with the offset the instant has locally
    Kind kind = Kind::Unique;
};

// The instant the local clock showed as `date` `time`, by the rules above.
LocalInstant ResolveLocalTime(const QDate& date, const QTime& time);

// `instant` with the UTC offset the local clock has at that instant.
QDateTime WithLocalOffset(const QDateTime& instant);

}  // namespace vkm
