#pragma once
// Conversion constants of channels 1-8 from the chosen site: value = raw / gain + offset.
#include <array>

namespace vkm {

struct Conversion {
    static constexpr int kChannels = 8;
    // Index 0 is unused so that channel c lives at index c.
    std::array<double, kChannels + 1> ChannelGain{};
    std::array<double, kChannels + 1> ChannelOffset{};

    // The value of raw reading `raw` of channel 1-8. A gain no site choice has set
    // (still 0) leaves the raw count as it is instead of dividing by zero.
    double Convert(int channel, int raw) const {
        const double gain = ChannelGain[channel];
        if (gain == 0.0) return raw;
        return raw / gain + ChannelOffset[channel];
    }

    // A site's constants can convert `channels` channels: channel 1 has a gain, and
    // channel 2 too when there are two or more.
    bool Usable(int channels) const {
        return ChannelGain[1] != 0.0 && (channels <= 1 || ChannelGain[2] != 0.0);
    }

    // Convert changes the raw counts of channel 1-8: its gain is set and not a plain 1 + 0.
    bool Changes(int channel) const {
        const double gain = ChannelGain[channel];
        return gain != 0.0 && (gain != 1.0 || ChannelOffset[channel] != 0.0);
    }
};

}  // namespace vkm
