/*
 * Moves calibration numbers between the serial link and a text grid, where channel n sits in row n
 * below the header row. Reading sends one command, collects the answer in a local table and fills
 * the grid once all 32 bytes are in. Writing turns cell text into a number, reduces it to twelve
 * bits and sends it ahead of the command byte that says which channel and quantity it belongs to.
 * Both directions hold the link and drain its input before sending.
 */
#include "service/Calibration.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "link/LinkBusy.h"
#include "service/ServiceExchanges.h"

namespace vkm {
namespace {

constexpr std::uint8_t kReadCommand = 'Q';
constexpr std::uint8_t kFirstRangeCommand = 0x70;   // range of channel 1 ... 0x77 channel 8
constexpr std::uint8_t kFirstOffsetCommand = 0x78;  // offset of channel 1 ... 0x7F channel 8
// The answer to 'Q': eight ranges, then eight offsets, each 16-bit little-endian.
constexpr int kTableBytes = 4 * calibration::kChannels;
// The eight ranges take bytes 0-15, so the offsets begin at byte 16.
constexpr int kOffsetsStart = 2 * calibration::kChannels;
constexpr int kDrainWaitMs = 10;
constexpr int kByteWaitMs = 2000;
constexpr int kByteReadMs = 1;
constexpr int kParameterValues = 4096;

// The value of an ASCII digit in `base`, or -1.
int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    const int value = u >= u'0' && u <= u'9'   ? u - u'0'
                      : u >= u'a' && u <= u'f' ? u - u'a' + 10
                      : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                               : -1;
    // The base is checked last: 'a' gives 10, which ends a decimal number but counts in a
    // hexadecimal one.
    return value < base ? value : -1;
}

// Where the digits after a hexadecimal prefix at `at` begin, or -1 when there is none.
qsizetype HexDigitsStart(const QString& text, qsizetype at) {
    const auto rest = QStringView(text).mid(at);
    if (rest.startsWith(u'$') || rest.startsWith(u'x', Qt::CaseInsensitive)) return at + 1;
    if (rest.startsWith(u"0x", Qt::CaseInsensitive)) return at + 2;
    return -1;
}

// Any whole number as a parameter value: the remainder of a division by 4096, never
// negative, so -1 becomes 4095 as in twelve-bit two's complement.
int ToParameterRange(long long number) {
    // The remainder takes the sign of the dividend, hence the correction below: 5000 gives 904,
    // -4097 gives -1 and then 4095.
    const long long reduced = number % kParameterValues;
    return static_cast<int>(reduced < 0 ? reduced + kParameterValues : reduced);
}

QString ChannelName(int channel) {
    return QStringLiteral("Kanál ") + QString::number(channel);
}

int Word(const std::vector<std::uint8_t>& table, int at) {
    return table[std::size_t(at)] | table[std::size_t(at) + 1] << 8;
}

}  // namespace

long long CellNumber(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    bool negative = false;
    // Either sign is stepped over, so a hexadecimal prefix may follow it: "-$1F" gives -31.
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    int base = 10;
    if (const qsizetype hexStart = HexDigitsStart(text, at); hexStart >= 0) {
        base = 16;
        at = hexStart;
    }
    // Digits beyond what a number can hold are ignored rather than wrapped around.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 16;
    long long value = 0;
    // The limit is tested before a digit is added: a value below it, times 16 plus 15, still fits,
    // and so does its negation.
    for (; at < text.size() && value < kLimit; ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0) break;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

QString CalibrationCellText(int value) {
    // A longer number is not cut, and CellNumber skips the padding when the cell is written back.
    return QStringLiteral("%1").arg(value, 4);
}

void WriteCalibrationHeaders(GridCells& grid) {
    grid.SetCell(calibration::kRangeColumn, 0, QStringLiteral("Rozsah"));
    grid.SetCell(calibration::kOffsetColumn, 0, QStringLiteral("Posun"));
    for (int channel = 1; channel <= calibration::kChannels; ++channel) {
        grid.SetCell(calibration::kNameColumn, channel, ChannelName(channel));
    }
}

bool ReadCalibration(SerialLink& link, GridCells& grid) {
    const LinkBusy busy(link);
    // A byte left over from an earlier exchange would be taken for the start of the table and
    // shift the numbers.
    DrainInput(link, kDrainWaitMs);
    link.PutByte(kReadCommand);
    std::vector<std::uint8_t> table;
    while (table.size() < kTableBytes) {
        const auto byte = link.AwaitByte(kByteWaitMs, kByteReadMs);
        if (!byte) break;
        table.push_back(*byte);
    }
    if (table.size() < kTableBytes) return false;
    for (int channel = 1; channel <= calibration::kChannels; ++channel) {
        // Channel 3 has at = 4: its range is in bytes 4-5, its offset in bytes 20-21.
        const int at = 2 * (channel - 1);
        grid.SetCell(calibration::kNameColumn, channel, ChannelName(channel));
        grid.SetCell(calibration::kRangeColumn, channel, CalibrationCellText(Word(table, at)));
        grid.SetCell(calibration::kOffsetColumn, channel,
                     CalibrationCellText(Word(table, kOffsetsStart + at)));
    }
    return true;
}

void WriteCalibration(SerialLink& link, const GridCells& grid) {
    const LinkBusy busy(link);
    DrainInput(link, kDrainWaitMs);
    for (int channel = 1; channel <= calibration::kChannels; ++channel) {
        const auto index = static_cast<std::uint8_t>(channel - 1);
        SendParameter(link,
                      ToParameterRange(CellNumber(grid.Cell(calibration::kRangeColumn, channel))));
        // The command byte follows its value: channel 3 has index 2, so 0x72 goes after its range
        // and 0x7A after its offset.
        PutAcknowledged(link, kFirstRangeCommand + index);
        SendParameter(link,
                      ToParameterRange(CellNumber(grid.Cell(calibration::kOffsetColumn, channel))));
        PutAcknowledged(link, kFirstOffsetCommand + index);
    }
}

}  // namespace vkm
