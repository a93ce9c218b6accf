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
};

}  // namespace vkm
