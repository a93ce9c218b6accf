#pragma once
// The site list of the main window and the choice of a site: its register entry gives
// the conversion constants of channels 1 and 2 and the file name offered for saving.
#include "app/Program.h"
#include "data/DataView.h"

namespace vkm {

// Refills the list with "OBJEKT - POPIS" of every register record, in record order.
// A register that cannot be opened is reported and the list keeps its entries.
void FillSiteList(Program& program, DataView& view);

// Takes the constants of the selected site and offers its OBJEKT as the file name;
// "Ulož" becomes usable (and the default button) only when the gains in use are not 0.
// Nothing happens without a selection.
void ChooseSite(Program& program, DataView& view);

}  // namespace vkm
