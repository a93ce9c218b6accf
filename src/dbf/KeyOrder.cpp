#include "dbf/KeyOrder.h"

#include <array>

namespace vkm::dbf::keyorder {
namespace {

// Small letter -> capital, for every byte.
constexpr std::array<unsigned char, 256> MakeCapitals() {
    std::array<unsigned char, 256> capitals{};
    for (unsigned c = 0; c < 256; ++c) capitals[c] = static_cast<unsigned char>(c);
    for (unsigned c = 'a'; c <= 'z'; ++c) capitals[c] = static_cast<unsigned char>(c - 0x20);
    // Windows-1250 letters outside the run below: š ś ť ž ź ł ą ş ľ ż.
    constexpr unsigned char kPairs[][2] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E},
                                           {0x9F, 0x8F}, {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA},
                                           {0xBE, 0xBC}, {0xBF, 0xAF}};
    for (const auto& pair : kPairs) capitals[pair[0]] = pair[1];
    // ŕ á â ă ä ĺ ć ç č é ę ë ě í î ď đ ń ň ó ô ő ö ů ú ű ü ý ţ: 0xE0-0xFE -> 0xC0-0xDE,
    // except the division sign 0xF7 (0xD7 is the multiplication sign).
    for (unsigned c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) capitals[c] = static_cast<unsigned char>(c - 0x20);
    return capitals;
}

constexpr std::array<unsigned char, 256> kCapitals = MakeCapitals();

}  // namespace

unsigned char FoldCase(unsigned char c) {
    return kCapitals[c];
}

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(kCapitals[static_cast<unsigned char>(c)]);
    return folded;
}

}  // namespace vkm::dbf::keyorder
