#include "dbf/KeyOrder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "dbf/Cp1250.h"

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

// The alphabet, one group per letter, in order; the letters of a group differ only by
// their accents and, where keys are otherwise equal, follow one another as written.
constexpr const char* kAlphabet[] = {"AÁÄĂÂĄ", "B",  "CĆÇ", "Č",  "DĎĐ", "EÉĚËĘ", "F", "G",
                                     "H",      "CH", "IÍÎ", "J",  "K",   "LĹĽŁ",  "M", "NŇŃ",
                                     "OÓÔÖŐ",  "P",  "Q",   "RŔ", "Ř",   "SŚŞß",  "Š", "TŤŢ",
                                     "UÚŮÜŰ",  "V",  "W",   "X",  "YÝ",  "ZŹŻ",   "Ž"};
constexpr std::string_view kCh = "CH";

struct Weight {
    unsigned char primary = 0;    // the letter or character; never 0
    unsigned char secondary = 0;  // its accent: 0 for none
    bool operator==(const Weight&) const = default;
};

struct Weights {
    std::array<Weight, 256> ofCapital{};  // indexed by the folded byte
    Weight ch;
};

bool IsDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

Weights MakeWeights() {
    std::array<bool, 256> isLetter{};
    for (const std::string_view group : kAlphabet)
        if (group != kCh)
            for (const char c : text::Utf8ToCp1250(group))
                isLetter[static_cast<unsigned char>(c)] = true;

    Weights weights;
    unsigned char next = 1;  // 0 ends the primary weights in a sort key
    // Blanks and control bytes, then punctuation and symbols, each in byte order.
    for (unsigned c = 0; c <= ' '; ++c) weights.ofCapital[c] = {next++, 0};
    for (unsigned c = ' ' + 1; c < 256; ++c)
        if (!isLetter[c] && !IsDigit(c) && kCapitals[c] == c) weights.ofCapital[c] = {next++, 0};
    for (unsigned c = '0'; c <= '9'; ++c) weights.ofCapital[c] = {next++, 0};
    for (const std::string_view group : kAlphabet) {
        const unsigned char primary = next++;
        if (group == kCh) {
            weights.ch = {primary, 0};
            continue;
        }
        unsigned char accent = 0;
        for (const char c : text::Utf8ToCp1250(group))
            weights.ofCapital[static_cast<unsigned char>(c)] = {primary, accent++};
    }
    return weights;
}

const Weights& TheWeights() {
    static const Weights weights = MakeWeights();
    return weights;
}

// Calls `each` with the weight of every letter or character of `text` in turn.
template <typename Each>
void ForEachWeight(std::string_view text, Each each) {
    const Weights& weights = TheWeights();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = kCapitals[static_cast<unsigned char>(text[i])];
        if (c == 'C' && i + 1 < text.size() &&
            kCapitals[static_cast<unsigned char>(text[i + 1])] == 'H') {
            each(weights.ch);
            ++i;
        } else {
            each(weights.ofCapital[c]);
        }
    }
}

std::vector<Weight> WeightsOf(std::string_view text) {
    std::vector<Weight> out;
    out.reserve(text.size());
    ForEachWeight(text, [&](const Weight& weight) { out.push_back(weight); });
    return out;
}

}  // namespace

unsigned char FoldCase(unsigned char c) {
    return kCapitals[c];
}

// All primary weights, a 0, then all accents: letters decide before accents do.
std::string SortKey(std::string_view text) {
    std::string key;
    key.reserve(2 * text.size() + 1);
    ForEachWeight(text, [&](const Weight& weight) { key += static_cast<char>(weight.primary); });
    key += '\0';
    ForEachWeight(text, [&](const Weight& weight) { key += static_cast<char>(weight.secondary); });
    return key;
}

int Compare(std::string_view a, std::string_view b) {
    return SortKey(a).compare(SortKey(b));
}

bool Equal(std::string_view a, std::string_view b) {
    return Compare(a, b) == 0;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    const std::vector<Weight> whole = WeightsOf(text);
    const std::vector<Weight> start = WeightsOf(prefix);
    return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

}  // namespace vkm::dbf::keyorder
