#pragma once
// Ctrl-C (SIGINT) and SIGTERM ask a running download to stop and keep what came, instead of
// ending the program at once.
namespace vkm::cli {

// From here on the two signals only set the request.
void CatchStopSignals();
bool StopSignalled();

}  // namespace vkm::cli
