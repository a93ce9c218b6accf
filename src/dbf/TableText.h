#pragma once
// The component's text rules: trimming of codes 0-32, ASCII-only case changes, and how
// a value is fitted into a field of each type.
#include <cstddef>
#include <string>
#include <string_view>

namespace vkm::dbf::text {

// Removes leading and trailing characters whose codes are 0-32.
std::string Trim(std::string_view s);
std::string_view TrimmedView(std::string_view s);
// Change the letters a-z / A-Z only; every other byte (Windows-1250 letters too) stays.
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
// Whether UpperAscii(s) is `upper`, without making it.
bool UpperAsciiEquals(std::string_view s, std::string_view upper);

// Value as stored in a field of `type` and `length`: C and L aligned left, F, M and N
// aligned right, D and T aligned left too (blanks after a short date or time); other
// (foreign) types are not padded, as their bytes may not be text: a shorter value
// covers only the field's first bytes. A longer value keeps its first `length`
// characters.
std::string FitToField(char type, std::size_t length, std::string_view value);

}  // namespace vkm::dbf::text
