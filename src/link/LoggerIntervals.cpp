/*
 * Finds rows of the constant interval table by answer code or by length; the pointers returned
 * point into that table, so callers must not free them.
 */
#include "link/LoggerIntervals.h"

#include <algorithm>

namespace vkm {
namespace {

template <class Matches>
const LoggerInterval* FindInterval(Matches matches) {
    const auto* found = std::find_if(kLoggerIntervals.begin(), kLoggerIntervals.end(), matches);
    return found == kLoggerIntervals.end() ? nullptr : found;
}

}  // namespace

const LoggerInterval* IntervalOfAnswer(std::uint8_t code) {
    return FindInterval([code](const LoggerInterval& i) { return i.answerCode == code; });
}

const LoggerInterval* IntervalOfSeconds(int seconds) {
    return FindInterval([seconds](const LoggerInterval& i) { return i.seconds == seconds; });
}

QString IntervalText(int seconds) {
    const LoggerInterval* interval = IntervalOfSeconds(seconds);
    // A length without a row, such as the 0 held before the first interval query, gives an empty
    // text.
    return interval ? QString::fromLatin1(interval->text) : QString();
}

QString UnknownIntervalText() {
    return QStringLiteral("VKM udal interval měření, který program nezná");
}

}  // namespace vkm
