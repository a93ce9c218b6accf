// vkm-sim: a simulated VKM logger on a pseudo-terminal, for demos and for trying the program
// without hardware. See `vkm-sim --help`.
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/CommandLine.h"
#include "cli/PortLink.h"
#include "sim/SimulatedLogger.h"

namespace {

// Waits for one of `stopSignals`. With a log file, the bytes received meanwhile are appended
// to it as they come, looked at ten times a second.
void ServeUntilStopped(const vkm::sim::SimulatedLogger& logger, const sigset_t& stopSignals,
                       const std::string& receivedLog) {
    if (receivedLog.empty()) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        return;
    }
    std::ofstream log(receivedLog, std::ios::binary | std::ios::app);
    if (!log) throw std::runtime_error("cannot write " + receivedLog);
    const timespec tick{0, 100'000'000};
    std::size_t logged = 0;
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        const vkm::sim::Bytes received = logger.Received();
        for (; logged < received.size(); ++logged) log.put(static_cast<char>(received[logged]));
        log.flush();
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vkm::sim;
    CommandLine line;
    try {
        line = ParseCommandLine({argv + 1, argv + argc});
    } catch (const std::exception& e) {
        std::cerr << "vkm-sim: " << e.what() << "\nTry 'vkm-sim --help'.\n";
        return 2;
    }
    if (line.help) {
        std::cout << Usage();
        return 0;
    }

    // Blocked before the serving thread starts, so only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        SimulatedLogger logger(line.config);
        std::optional<PortLink> link;
        if (!line.linkPath.empty()) link.emplace(line.linkPath, logger.PortPath());
        std::cout << logger.PortPath() << std::endl;
        ServeUntilStopped(logger, stopSignals, line.receivedLog);
    } catch (const std::exception& e) {
        std::cerr << "vkm-sim: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
