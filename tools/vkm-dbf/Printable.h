#pragma once
// Texts from a table or its companion files printed so that every byte shows.
#include <string>

namespace vkm::dbftool {

// `value` (0-255) as \xNN.
std::string HexByte(unsigned value);
// `utf8` with control characters (C0, DEL, C1) and the backslash written as \xNN, so that
// a damaged name shows what it holds.
std::string Escaped(const std::string& utf8);

}  // namespace vkm::dbftool
