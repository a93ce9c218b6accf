#pragma once
// The table engine reports its problems through process-wide reporters when a table
// has no handler of its own; in the program they become error and warning boxes.
#include "core/Messages.h"

namespace vkm {

// `messages` must outlive every table used afterwards.
void ShowTableReportsIn(Messages& messages);

}  // namespace vkm
