#pragma once
// "Ulož": saving the downloaded readings in the chosen format, DBF or ODB.
#include "core/Messages.h"
#include "data/DataSession.h"
#include "data/DataView.h"

namespace vkm {

// Prepares `dialog` for the chosen format and offers the suggested file name with the
// format's extension; after the user names a file, writes it under that name with the
// extension added where it does not end in it. With DBF chosen the dialog also offers a CSV
// file of the same records, written when the name ends in ".csv". A finished export locks "Ulož",
// the site list and the format choice until the next download; a failed one leaves them as they
// were.
void SaveReadings(const DataSession& session, DataView& view, SaveFileRequest& dialog);

}  // namespace vkm
