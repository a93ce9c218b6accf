#pragma once
// Windows-1250 <-> UTF-8: tables and files hold single-byte Windows-1250 text,
// everything user-facing works in Unicode.
#include <string>
#include <string_view>

namespace vkm::text {

// Bytes without a character in Windows-1250 (0x81, 0x83, 0x88, 0x90, 0x98)
// map to the C1 control of the same value, so every byte string round-trips.
std::string Cp1250ToUtf8(std::string_view bytes);

// Characters Windows-1250 cannot hold become '?'. Malformed UTF-8 sequences too.
std::string Utf8ToCp1250(std::string_view utf8);

}  // namespace vkm::text
