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

enum class DownloadResult {
    Done,      // every reading asked for came ("FullMem": at least one)
    NoLogger,  // no answer to the channel count nor a whole stored count: "Není spojení s VKM"
    NoData,    // the logger said whole that it holds no readings
    Failed,    // the transfer broke off, or the stored count came cut short
    Stopped,   // the user stopped it (EventPump::StopRequested); what came is kept, unjudged
};

// Queries the logger, fixes the reference time, transfers the readings with the gauge
// advancing, keeps them in the archive, judges the result and sets "Ulož" for the chosen
// format. After Done the window offers the sites (OfferSites). The link is held from the
// first query to the last reading; the window repaints after every reading.
DownloadResult DownloadReadings(const DataSession& session, DataView& view, EventPump& pump,
                                DownloadCommand command);

}  // namespace vkm
