#pragma once
// The port window's link test: four commands whose answers a working logger gives
// byte for byte. Only the first is preceded by a purge.
#include "link/SerialLink.h"

namespace vkm {

// True when a logger of either type with 1-9 channels answers '@', 'H' and 'B' in
// full on the link as it is open now. Changes no status value.
bool TestLink(SerialLink& link);

// 'P' without a purge, and its answer of up to two groups of 11 bytes read and
// dropped, so that a type-2 logger's answer is gone before the next command.
void ReadPBlock(SerialLink& link);

}  // namespace vkm
