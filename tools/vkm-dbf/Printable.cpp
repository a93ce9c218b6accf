/*
 * Rewrites text byte by byte, leaving printable characters, multibyte ones included, as they are.
 * The backslash is escaped too, so that one in the text cannot pass for the start of an escape.
 */
#include "Printable.h"

namespace vkm::dbftool {

std::string HexByte(unsigned value) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    return std::string("\\x") + kDigits[(value >> 4) & 0xF] + kDigits[value & 0xF];
}

std::string Escaped(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
        if (c < 0x20 || c == 0x7F || c == '\\') {
            // In UTF-8 a C1 character is two bytes: C2 85 becomes \x85, and the second byte is
            // skipped.
            out += HexByte(c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += HexByte(next);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace vkm::dbftool
