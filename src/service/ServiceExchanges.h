#pragma once
// The small sending steps the configuration, readout and calibration exchanges are built of.
#include <array>
#include <cstdint>

#include "link/SerialLink.h"

namespace vkm {

// Takes and drops bytes as long as one arrives within `waitMs`.
void DrainInput(SerialLink& link, int waitMs);

// Sends `byte`, then takes and drops the one byte the logger answers; a missing answer
// is not an error.
void PutAcknowledged(SerialLink& link, std::uint8_t byte);

// The three parameter bytes of a 12-bit value, bits 0-3 first: 0xB0 + bits 0-3,
// 0xC0 + bits 4-7, 0xD0 + bits 8-11. Only the low twelve bits of `value` count, so every
// byte stays in its range whatever the caller passes.
std::array<std::uint8_t, 3> ParameterBytes(int value);

// The three parameter bytes of `value`, each acknowledged.
void SendParameter(SerialLink& link, int value);

}  // namespace vkm
