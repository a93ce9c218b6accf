/*
 * A handler sets one flag for callers to poll; volatile sig_atomic_t keeps that write valid inside
 * a handler.
 */
#include "StopSignals.h"

#include <csignal>

namespace vkm::cli {
namespace {

volatile std::sig_atomic_t stopSignalled = 0;

extern "C" void NoteStop(int) {
    stopSignalled = 1;
}

}  // namespace

void CatchStopSignals() {
    std::signal(SIGINT, NoteStop);
    std::signal(SIGTERM, NoteStop);
}

bool StopSignalled() {
    return stopSignalled != 0;
}

}  // namespace vkm::cli
