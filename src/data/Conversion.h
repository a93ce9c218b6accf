#pragma once
// Conversion constants of channels 1-8 from the chosen site: value = raw / gain + offset.
#include <array>

namespace vkm {

struct Conversion {
    static constexpr int kChannels = 8;
    // Index 0 is unused so that channel c lives at index c.
    std::array<double, kChannels + 1> ChannelGain{};
    std::array<double, kChannels + 1> ChannelOffset{};
};

}  // namespace vkm
