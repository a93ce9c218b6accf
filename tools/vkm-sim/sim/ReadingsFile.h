#pragma once
// Readings for the logger's memory from a text file: numbers separated by blanks, commas,
// semicolons or line ends, decimal or 0x-hexadecimal, 0-65535 each; '#' starts a comment.
// "1800 2000" on each line thus gives one two-channel record per line.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace vkm::sim {

// Throws std::invalid_argument naming the line of the first bad number.
std::vector<std::uint16_t> ParseReadings(std::istream& in);
// Throws std::runtime_error when the file cannot be read, std::invalid_argument as above.
std::vector<std::uint16_t> LoadReadings(const std::string& path);

// One number 0-`max`, decimal or 0x-hexadecimal; nullopt for anything else.
std::optional<unsigned long> ParseNumber(const std::string& text, unsigned long max);

}  // namespace vkm::sim
