#pragma once
// Downloading the logger's memory into the download store: "Přenos" and "FullMem".
#include "core/EventPump.h"
#include "data/DataSession.h"
#include "data/DataView.h"

namespace vkm {

enum class DownloadCommand {
    StoredReadings,  // "Přenos": as many readings as the logger reports ('F')
    FullMemory,      // "FullMem": up to 32,767 readings until the logger falls silent ('E')
};

// Queries the logger, fixes the reference time, transfers the readings with the gauge
// advancing, keeps them in the archive, judges the result and sets "Ulož" for the chosen
// format. True on success; the window then offers the sites (OfferSites). The link is held
// from the first query to the last reading; the window repaints after every reading.
bool DownloadReadings(const DataSession& session, DataView& view, EventPump& pump,
                      DownloadCommand command);

}  // namespace vkm
