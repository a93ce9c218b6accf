#pragma once
// The site list of the main window and the choice of a site: its register entry gives
// the conversion constants of channels 1 and 2 and the file name offered for saving.
#include "data/DataSession.h"
#include "data/DataView.h"
#include "data/SiteRegister.h"

namespace vkm {

// Refills the list with "OBJEKT - POPIS" of every register record, in record order.
// A register that cannot be opened is reported and the list keeps its entries.
void FillSiteList(const DataSession& session, DataView& view);

// The list entry of a register row: "OBJEKT - POPIS"; and its OBJEKT alone.
QString SiteEntryText(const SiteRow& site);
const QString& SiteName(const SiteRow& site);

// After a successful download or an opened file: fills the list and unlocks the site and
// format choice.
void OfferSites(const DataSession& session, DataView& view);

// The conversion constants of `site` for `channelCount` channels; true when the gains in
// use are not 0, so that a table can be saved with them.
bool TakeSiteConstants(const SiteRow& site, int channelCount, Conversion& conversion);

// Takes the constants of the selected site and offers its OBJEKT as the file name;
// "Ulož" becomes usable (and the default button) only when the gains in use are not 0.
// Nothing happens without a selection.
void ChooseSite(const DataSession& session, DataView& view);

}  // namespace vkm
