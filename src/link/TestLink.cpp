#include "link/TestLink.h"

#include <cstdint>

#include "link/LinkBusy.h"

namespace vkm {
namespace {

constexpr std::uint8_t kChannels = '@';
constexpr std::uint8_t kStoredCount = 'H';
constexpr std::uint8_t kCountMarkerHalved = 'H';
constexpr std::uint8_t kCountMarker = 'I';
constexpr std::uint8_t kMeasure = 'B';
constexpr std::uint8_t kParameterBlock = 'P';

// The first byte of each answer (W/R).
constexpr int kAnswerWaitMs = 1500;
constexpr int kAnswerReadMs = 300;
// Every further byte of the 'H' and 'B' answers.
constexpr int kFollowingWaitMs = 500;
constexpr int kFollowingReadMs = 300;
// The 'P' answer: two groups of up to 11 bytes.
constexpr int kBlockGroups = 2;
constexpr int kBlockGroupBytes = 11;
constexpr int kBlockWaitMs = 1500;
constexpr int kBlockReadMs = 100;

// The test takes loggers of 1 to 9 channels: '@' answers 0x40-0x48 (type 1)
// and 0x60-0x68 (type 2).
constexpr int kMostChannels = 9;
constexpr std::uint8_t kFirstType1 = 0x40;
constexpr std::uint8_t kFirstType2 = 0x60;

bool InRange(std::uint8_t answer, std::uint8_t first) {
    return answer >= first && answer < first + kMostChannels;
}

// `count` further answer bytes, values unchecked; false as soon as one does not come.
bool TakeFollowing(SerialLink& link, int count) {
    for (int i = 0; i < count; ++i) {
        if (!link.AwaitByte(kFollowingWaitMs, kFollowingReadMs)) return false;
    }
    return true;
}

}  // namespace

bool TestLink(SerialLink& link) {
    const LinkBusy busy(link);
    link.DiscardPending();
    link.PutByte(kChannels);
    const std::uint8_t type = link.AnswerByte(kAnswerWaitMs, kAnswerReadMs);
    int channels = 0;
    if (InRange(type, kFirstType1)) {
        channels = type - kFirstType1 + 1;
    } else if (InRange(type, kFirstType2)) {
        channels = type - kFirstType2 + 1;
        ReadPBlock(link);
    } else {
        return false;
    }

    link.PutByte(kStoredCount);
    const std::uint8_t marker = link.AnswerByte(kAnswerWaitMs, kAnswerReadMs);
    if (marker != kCountMarkerHalved && marker != kCountMarker) return false;
    if (!TakeFollowing(link, 2)) return false;

    link.PutByte(kMeasure);
    if (link.AnswerByte(kAnswerWaitMs, kAnswerReadMs) != kMeasure) return false;
    return TakeFollowing(link, 2 * channels);
}

void ReadPBlock(SerialLink& link) {
    const LinkBusy busy(link);
    link.PutByte(kParameterBlock);
    for (int group = 0; group < kBlockGroups; ++group) {
        for (int i = 0; i < kBlockGroupBytes && link.AwaitByte(kBlockWaitMs, kBlockReadMs); ++i) {
        }
    }
}

}  // namespace vkm
