/*
 * Converts a table's single-byte texts to UTF-8 and back, and finds the converter by name.
 * Windows-1250 goes through ready-made conversion functions; the other code pages share one class
 * that reads a 128-entry table of their upper half. Encoding is strict: text that a code page
 * cannot hold exactly gives nullopt, not a substitute character. The codecs are constants that
 * live as long as the program, so Named and Default can hand out pointers and references to them.
 */
#include "TextCodec.h"

#include <array>
#include <cstdint>

#include "dbf/Cp1250.h"

namespace vkm::dbftool {
namespace {

class Windows1250 final : public TextCodec {
  public:
    std::string_view DisplayName() const override { return "Windows-1250"; }
    std::string ToUtf8(std::string_view bytes) const override { return text::Cp1250ToUtf8(bytes); }
    std::optional<std::string> FromUtf8(std::string_view utf8) const override {
        // The result carries no sign of a lost character, so the text is converted back and
        // compared; whatever does not return byte for byte is refused.
        std::string bytes = text::Utf8ToCp1250(utf8);
        if (text::Cp1250ToUtf8(bytes) != utf8) return std::nullopt;
        return bytes;
    }
};

// Unicode code points of bytes 0x80-0xFF; 0 for a byte taken as the C1 control of its value.
using HighHalf = std::array<char16_t, 128>;

// DOS Latin 2, the code page of Czech and Slovak tables written under DOS.
constexpr HighHalf kCp852 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151,
    0x00EE, 0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557,
    0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170,
    0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// ISO Latin 2; bytes 0x80-0x9F are the C1 controls.
constexpr HighHalf kIso8859_2 = {
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0x00A0, 0x0104, 0x02D8, 0x0141,
    0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165,
    0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Western European Windows.
constexpr HighHalf kCp1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Writes at most three bytes, enough for U+FFFF, since the tables hold 16-bit values. U+010D takes
// the two-byte branch: 0xC0 | 4 and 0x80 | 0x0D, so C4 8D.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point at `pos` (advanced past it); nullopt for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view utf8, std::size_t& pos) {
    // Needs `pos` below utf8.size(), which the loop in FromUtf8 sees to.
    const auto lead = static_cast<unsigned char>(utf8[pos++]);
    if (lead < 0x80) return lead;
    // -1 covers stray continuation bytes and the leads of four-byte sequences. The latter stand
    // for code points above U+FFFF, which no 16-bit table can hold, so the text would be refused
    // anyway.
    const int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0 || pos + static_cast<std::size_t>(extra) > utf8.size()) return std::nullopt;
    // Strips the length marker from the lead: C4 leaves 4, and a following 8D gives (4 << 6) |
    // 0x0D = 0x10D.
    char32_t cp = lead & (extra == 1 ? 0x1F : 0x0F);
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(utf8[pos++]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    // C1 81 would decode to 0x41, a second spelling of "A" that ToUtf8 would not give back.
    if (cp < (extra == 1 ? 0x80u : 0x800u)) return std::nullopt;  // overlong
    return cp;
}

// Bytes below 0x80 stand for themselves and need no table. ByteOf searches through CodePointOf
// instead of a second table, so the two directions cannot drift apart.
class SingleByte final : public TextCodec {
  public:
    // Name and table are kept as a view and a reference, so both must outlive the codec; the
    // literals and namespace constants used below do.
    SingleByte(std::string_view name, const HighHalf& high) : name_(name), high_(high) {}
    std::string_view DisplayName() const override { return name_; }

    std::string ToUtf8(std::string_view bytes) const override {
        std::string out;
        for (const char c : bytes) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
        return out;
    }

    std::optional<std::string> FromUtf8(std::string_view utf8) const override {
        std::string bytes;
        for (std::size_t pos = 0; pos < utf8.size();) {
            const auto cp = NextCodePoint(utf8, pos);
            // A malformed sequence and a character without a byte end alike. The test below is for
            // presence, not value, so U+0000 passes as a zero byte.
            const auto byte = cp ? ByteOf(*cp) : std::nullopt;
            if (!byte) return std::nullopt;
            bytes += *byte;
        }
        return bytes;
    }

  private:
    char32_t CodePointOf(unsigned char byte) const {
        if (byte < 0x80 || high_[byte - 0x80] == 0) return byte;
        return high_[byte - 0x80];
    }
    std::optional<char> ByteOf(char32_t cp) const {
        if (cp < 0x80) return static_cast<char>(cp);
        // The counter is wider than a byte because an unsigned char could never exceed 0xFF and
        // the loop would not end. In kCp1252 U+0081 finds byte 0x81, whose entry is 0, but U+0080
        // finds none, as byte 0x80 is the euro sign.
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
            if (CodePointOf(static_cast<unsigned char>(byte)) == cp) return static_cast<char>(byte);
        return std::nullopt;
    }

    std::string_view name_;
    const HighHalf& high_;
};

struct Known {
    // These must be lower case, as Named lowers only the name it is asked for. Fill all three: a
    // place left out would be an empty view, equal to an empty name.
    std::string_view names[3];  // the first is the one shown in the usage text
    const TextCodec& codec;
};

const Windows1250 kWindows1250{};
const SingleByte kWindows1252("Windows-1252", kCp1252);
const SingleByte kLatin2("ISO-8859-2", kIso8859_2);
const SingleByte kDosLatin2("CP852", kCp852);

const Known kKnown[] = {
    {{"windows-1250", "cp1250", "1250"}, kWindows1250},
    {{"windows-1252", "cp1252", "1252"}, kWindows1252},
    {{"iso-8859-2", "latin2", "iso8859-2"}, kLatin2},
    {{"cp852", "ibm852", "852"}, kDosLatin2},
};

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

const TextCodec* TextCodec::Named(std::string_view name) {
    const std::string wanted = Lower(name);
    for (const Known& known : kKnown)
        for (const std::string_view alias : known.names)
            if (alias == wanted) return &known.codec;
    return nullptr;
}

const TextCodec& TextCodec::Default() {
    return kWindows1250;
}

std::string TextCodec::KnownNames() {
    std::string names;
    for (const Known& known : kKnown)
        names += (names.empty() ? "" : ", ") + std::string(known.names[0]);
    return names;
}

}  // namespace vkm::dbftool
