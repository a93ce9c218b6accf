#pragma once
// A pseudo-terminal whose slave end looks like a raw 2400-baud serial port to any client.
#include <string>

namespace vkm::sim {

class PseudoTerminal {
  public:
    // Opens the pair; throws std::system_error when the system has none to give.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Non-blocking master end: what the logger reads and writes.
    int Master() const { return master_; }
    // Path of the slave end, e.g. /dev/pts/5: the port a client opens.
    const std::string& SlavePath() const { return slavePath_; }

  private:
    int master_ = -1;
    // Kept open for the whole life of the pair, so a client closing its end does not hang up
    // the master, and the line settings stay raw between clients.
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace vkm::sim
