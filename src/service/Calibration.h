#pragma once
// "Get Call" and "Set Call": the range and offset of channels 1-8 of a type-2 logger, read
// into and written from a grid of three columns (name, range, offset) under a header row.
#include <QString>

#include "link/SerialLink.h"
#include "service/GridCells.h"

namespace vkm {

namespace calibration {
inline constexpr int kChannels = 8;
inline constexpr int kNameColumn = 0;
inline constexpr int kRangeColumn = 1;
inline constexpr int kOffsetColumn = 2;
}  // namespace calibration

// The number a user typed into a cell: leading blanks skipped, an optional sign, then
// decimal digits or hexadecimal ones after "$", "x" or "0x". Only the leading digits
// count; a cell without any gives 0.
long long CellNumber(const QString& text);

// A calibration number as "Get Call" shows it: right-aligned in at least four characters.
QString CalibrationCellText(int value);

// "Kanál 1" ... "Kanál 8" in the first column, "Rozsah" and "Posun" over the numbers.
void WriteCalibrationHeaders(GridCells& grid);

// Reads the 32-byte calibration table. When it comes whole, every channel's row gets its
// name, range and offset and the result is true; otherwise the grid stays as it was.
bool ReadCalibration(SerialLink& link, GridCells& grid);

// Sends every channel's range, then offset, each reduced to 0-4095 and followed by its
// command byte; every byte is acknowledged.
void WriteCalibration(SerialLink& link, const GridCells& grid);

}  // namespace vkm
