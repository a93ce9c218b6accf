// vkm-sim: a simulated VKM logger on a pseudo-terminal, for demos and for trying the program
// without hardware. See `vkm-sim --help`.
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <optional>

#include "cli/CommandLine.h"
#include "cli/PortLink.h"
#include "sim/SimulatedLogger.h"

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
        int signal = 0;
        sigwait(&stopSignals, &signal);
    } catch (const std::exception& e) {
        std::cerr << "vkm-sim: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
