/*
 * Tests a value in two steps: its raw length against the field, then, with outer spaces dropped,
 * its shape by field type. D needs a real calendar day, N and F a plain decimal number with no
 * more places than the field has; other types pass once they fit. The first rule broken supplies
 * the message.
 */
#include "FieldValues.h"

namespace vkm::dbftool {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Unpadded(std::string_view value) {
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // Only spaces are dropped: a tab stays and later fails the digit tests. The result is a view
    // into the caller's bytes, not a copy.
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// YYYYMMDD of a day that exists.
bool IsDate(std::string_view text) {
    if (text.size() != 8) return false;
    for (const char c : text)
        if (!IsDigit(c)) return false;
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int day = number(6, 2);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range is tested first because it guards the table index. 20230229 fails, as 29 >
    // 28; 20240229 passes, as the leap year adds one.
    return month >= 1 && month <= 12 && day >= 1 &&
           day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Decimal places of a number written [sign]digits[.digits]; -1 when it is not one.
int DecimalPlaces(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // One side of the point may be empty: "5." gives 0 places and ".5" gives 1, but "." or a lone
    // sign is no number.
    if (whole.empty() && fraction.empty()) return -1;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (!IsDigit(c)) return -1;
    return point == std::string_view::npos ? 0 : static_cast<int>(fraction.size());
}

}  // namespace

std::string ValueProblem(const dbf::FieldDescriptor& field, std::string_view value) {
    // Padding counts here, so seven bytes are refused for a length of 6 even if some are blanks.
    if (value.size() > field.Length())
        return std::to_string(value.size()) + " characters do not fit in " +
               std::to_string(field.Length());
    const std::string_view text = Unpadded(value);
    if (text.empty()) return {};
    switch (field.Type()) {
        case 'D':
            return IsDate(text) ? std::string() : "not a date YYYYMMDD";
        case 'N':
        case 'F': {
            const int places = DecimalPlaces(text);
            if (places < 0) return "not a number";
            if (places > field.Places())
                return "more than " + std::to_string(field.Places()) + " decimals";
            return {};
        }
        default:
            return {};
    }
}

}  // namespace vkm::dbftool
