#pragma once
// "Odměr": a live readout of every channel, one fresh raw reading per channel a tick, the
// last eight of each channel in a grid of eight columns under a header row.
#include "core/EventPump.h"
#include "link/LoggerSession.h"
#include "link/ShowInfo.h"
#include "service/GridCells.h"

namespace vkm {

namespace readout {
inline constexpr int kColumns = 8;  // channels 1-8 have a column; later ones are read only
inline constexpr int kRows = 9;     // row 0 "K-1" ..., rows 1-8 the readings, newest last
inline constexpr int kTickMs = 1000;
inline constexpr int kTickAfterFailureMs = 3000;
}  // namespace readout

// Asks the logger for its channel count (the ticks read the status's count; the downloaded
// data keep theirs). Without a logger says so and returns false; otherwise empties the
// grid, writes the channel headers and returns true: the ticks may start.
bool StartReadout(const LoggerSession& logger, GridCells& grid);

// One tick: asks for a reading of every channel, scrolls each channel's column up and puts
// the reading (or "=====" for the whole tick when a byte is missing) into the last row.
// Holds the link for its exchange. Returns the time until the next tick in ms.
int ReadoutTick(SerialLink& link, int channelCount, GridCells& grid);

// Drops what the logger still sends, then "Info".
void StopReadout(const LoggerSession& logger, StatusPanel& panel, EventPump& pump);

}  // namespace vkm
