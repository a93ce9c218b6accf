// When the bytes of an answer are due: the pacing is checked on the schedule, not on a clock.
#include <gtest/gtest.h>

#include "sim/Schedule.h"

namespace vkm::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Schedule, LineTimeIs240BytesASecondWithoutDrift) {
    EXPECT_EQ(LineTime(240), seconds(1));
    // The time comes from the whole byte count, rounded down once. Adding up a byte time already
    // cut to 4,166,666 ns would fall about 44 microseconds short here.
    EXPECT_EQ(LineTime(65535 + 1), Nanoseconds(273'066'666'666));
    EXPECT_EQ(LineTime(2001), Nanoseconds(8'337'500'000));
}

TEST(Schedule, UnpacedAnswerIsDueAtOnce) {
    EXPECT_EQ(ByteOffsets(3, {}), (std::vector<Nanoseconds>(3, Nanoseconds(0))));
}

// Offsets mark the end of a byte's crossing, so index i is due at LineTime(i + 1) and even the
// first byte is not due at zero.
TEST(Schedule, PacedByteIsDueWhenItHasCrossedTheLine) {
    const auto offsets = ByteOffsets(2001, {.paced = true});
    EXPECT_EQ(offsets.front(), LineTime(1));
    EXPECT_EQ(offsets[239], seconds(1));
    EXPECT_EQ(offsets.back(), LineTime(2001));
}

TEST(Schedule, PiecesAndDelayAddToThePace) {
    // The delay counts once for the whole answer, and a gap is added before each piece after the
    // first. Index 4 opens the third piece, so it has two gaps, 200 ms, behind it.
    const Timing timing{.paced = true,
                        .chunkSize = 2,
                        .chunkGap = milliseconds(100),
                        .firstByteDelay = milliseconds(500)};
    const auto offsets = ByteOffsets(5, timing);
    const Nanoseconds start = milliseconds(500);
    EXPECT_EQ(offsets[0], start + LineTime(1));
    EXPECT_EQ(offsets[1], start + LineTime(2));
    EXPECT_EQ(offsets[2], start + LineTime(3) + milliseconds(100));
    EXPECT_EQ(offsets[4], start + LineTime(5) + milliseconds(200));
}

// Without pacing, the gaps alone move the bytes: three are due at once and the fourth, opening the
// second piece, after 50 ms.
TEST(Schedule, UnpacedPiecesComeAfterTheirGaps) {
    const auto offsets = ByteOffsets(4, {.chunkSize = 3, .chunkGap = milliseconds(50)});
    EXPECT_EQ(offsets, (std::vector<Nanoseconds>{Nanoseconds(0), Nanoseconds(0), Nanoseconds(0),
                                                 milliseconds(50)}));
}

}  // namespace
}  // namespace vkm::sim
