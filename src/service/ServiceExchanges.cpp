#include "service/ServiceExchanges.h"

#include "link/LinkBusy.h"

namespace vkm {
namespace {

// How long a byte of a drain or an acknowledgement takes once input is there.
constexpr int kTakeMs = 1;
constexpr int kAcknowledgeWaitMs = 2000;

}  // namespace

void DrainInput(SerialLink& link, int waitMs) {
    const LinkBusy busy(link);
    while (link.AwaitByte(waitMs, kTakeMs)) continue;  // every byte that comes is dropped
}

void PutAcknowledged(SerialLink& link, std::uint8_t byte) {
    const LinkBusy busy(link);
    link.PutByte(byte);
    link.AwaitByte(kAcknowledgeWaitMs, kTakeMs);
}

std::array<std::uint8_t, 3> ParameterBytes(int value) {
    const unsigned bits = static_cast<unsigned>(value) & 0x0FFFu;
    return {static_cast<std::uint8_t>(0xB0 + (bits & 0x0F)),
            static_cast<std::uint8_t>(0xC0 + ((bits >> 4) & 0x0F)),
            static_cast<std::uint8_t>(0xD0 + (bits >> 8))};
}

void SendParameter(SerialLink& link, int value) {
    const LinkBusy busy(link);
    for (const std::uint8_t byte : ParameterBytes(value)) PutAcknowledged(link, byte);
}

}  // namespace vkm
