/*
 * Turns text into 16-bit readings: LoadReadings opens the file, ParseReadings strips comments and
 * splits each line into tokens, and ParseNumber checks each token. One bad token ends the parse
 * with an exception, so no partial list is returned; empty input gives an empty list.
 */
#include "sim/ReadingsFile.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace vkm::sim {

std::optional<unsigned long> ParseNumber(const std::string& text, unsigned long max) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Eight digits at most, leading zeros included, keep stoul below from overflowing: 0xFFFFFFFF
    // still fits a 32-bit unsigned long.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (const char c : digits) {
        // isdigit and isxdigit are undefined for negative char values.
        const auto u = static_cast<unsigned char>(c);
        if (!(hex ? std::isxdigit(u) : std::isdigit(u))) return std::nullopt;
    }
    const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
    if (value > max) return std::nullopt;
    return value;
}

std::vector<std::uint16_t> ParseReadings(std::istream& in) {
    std::vector<std::uint16_t> readings;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        for (char& c : line) {
            if (c == ',' || c == ';' || c == '\r' || c == '\t') c = ' ';
        }
        std::size_t pos = 0;
        while ((pos = line.find_first_not_of(' ', pos)) != std::string::npos) {
            // For a token that ends the line this is npos: substr takes the rest, and the next
            // search finds nothing.
            const std::size_t end = line.find(' ', pos);
            const std::string token = line.substr(pos, end - pos);
            const auto value = ParseNumber(token, 0xFFFF);
            if (!value) {
                throw std::invalid_argument("line " + std::to_string(lineNumber) + ": \"" + token +
                                            "\" is not a reading (0-65535)");
            }
            readings.push_back(static_cast<std::uint16_t>(*value));
            pos = end;
        }
    }
    return readings;
}

std::vector<std::uint16_t> LoadReadings(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return ParseReadings(in);
}

}  // namespace vkm::sim
