#pragma once
// Conversion constants of channels 1-8 from the chosen site: value = raw / gain + offset.
// Channels 9-16 have none: their values are raw counts.
#include <array>

namespace vkm {

struct Conversion {
    static constexpr int kChannels = 8;
    // Index 0 is unused so that channel c lives at index c.
    std::array<double, kChannels + 1> ChannelGain{};
    std::array<double, kChannels + 1> ChannelOffset{};

    // The value of raw reading `raw` of channel `channel` (1 ...). A channel without
    // constants (beyond 8, or a gain no site choice has set, still 0) keeps its raw count.
    double Convert(int channel, int raw) const {
        if (!Changes(channel)) return raw;
        return raw / ChannelGain[channel] + ChannelOffset[channel];
    }

    // A site's constants can convert `channels` channels: channel 1 has a gain, and
    // channel 2 too when there are two or more.
    bool Usable(int channels) const {
        return ChannelGain[1] != 0.0 && (channels <= 1 || ChannelGain[2] != 0.0);
    }

    // Convert changes the raw counts of channel `channel`: it is one of 1-8 and its gain is
    // set and not a plain 1 + 0.
    bool Changes(int channel) const {
        if (channel < 1 || channel > kChannels) return false;
        const double gain = ChannelGain[channel];
        return gain != 0.0 && (gain != 1.0 || ChannelOffset[channel] != 0.0);
    }
};

}  // namespace vkm
