/*
 * Trims, changes case and pads text byte by byte, without regard to the locale. FitToField asks
 * the alignment helpers on which side the blanks go.
 */
#include "dbf/TableText.h"

#include <algorithm>

namespace vkm::dbf::text {
namespace {

bool IsTrimmed(char c) {
    // Where char is signed, a byte such as 0x8A would be negative and pass for a blank without the
    // cast.
    return static_cast<unsigned char>(c) <= 32;
}

bool AlignsRight(char type) {
    return type == 'F' || type == 'M' || type == 'N';
}

bool AlignsLeft(char type) {
    return type == 'C' || type == 'L' || type == 'D' || type == 'T';
}

}  // namespace

std::string Trim(std::string_view s) {
    return std::string(TrimmedView(s));
}

std::string_view TrimmedView(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsTrimmed(s[begin])) ++begin;
    while (end > begin && IsTrimmed(s[end - 1])) --end;
    // Refers to the caller's characters; text of blanks alone gives an empty view.
    return s.substr(begin, end - begin);
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool UpperAsciiEquals(std::string_view s, std::string_view upper) {
    return s.size() == upper.size() &&
           std::equal(s.begin(), s.end(), upper.begin(), [](char c, char u) {
               // Only s is converted, so a small letter in `upper` never matches.
               return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == u;
           });
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string FitToField(char type, std::size_t length, std::string_view value) {
    if (value.size() >= length) return std::string(value.substr(0, length));
    // Cannot wrap, as longer values have returned above. "42" in length 5 becomes "   42" for N
    // and "42   " for C.
    const std::string blanks(length - value.size(), ' ');
    if (AlignsRight(type)) return blanks + std::string(value);
    if (AlignsLeft(type)) return std::string(value) + blanks;
    return std::string(value);
}

}  // namespace vkm::dbf::text
