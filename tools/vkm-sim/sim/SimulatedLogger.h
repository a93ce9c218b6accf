#pragma once
// A simulated VKM logger on a pseudo-terminal. Construct it, hand PortPath() to the program or
// any serial client, and it answers every command as a logger would until it is destroyed.
// Like a logger, it finishes one answer before it starts the next: commands that arrive
// while an answer is still going out are answered after it, in order.
//
//     vkm::sim::SimulatedLogger logger(config);        // serving from here on
//     port.OpenLink(QString::fromStdString(logger.PortPath()));
//     logger.Configure([](auto& c) { c.faults.silent = true; });
//     logger.WaitForReceived(1, std::chrono::seconds(2));
//     EXPECT_EQ(logger.Received(), (vkm::sim::Bytes{'@'}));
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sim/Logger.h"
#include "sim/LoggerConfig.h"
#include "sim/PseudoTerminal.h"
#include "sim/Schedule.h"

namespace vkm::sim {

class SimulatedLogger {
  public:
    // Opens the pseudo-terminal and starts serving it on a thread of its own.
    // Throws std::system_error when no pseudo-terminal can be had.
    explicit SimulatedLogger(LoggerConfig config = {});
    // Stop()s.
    ~SimulatedLogger();
    SimulatedLogger(const SimulatedLogger&) = delete;
    SimulatedLogger& operator=(const SimulatedLogger&) = delete;

    // Ends serving: no byte is read or sent afterwards. The port stays until destruction.
    void Stop();

    // The port a client opens, e.g. /dev/pts/5.
    const std::string& PortPath() const { return terminal_.SlavePath(); }

    // Changes the logger's settings or state; takes effect from the next byte received
    // (timing and faults from the next answer; silentAfterBytes at once). `change` runs
    // under the logger's lock and must not call back into it.
    void Configure(const std::function<void(LoggerConfig&)>& change);
    // A copy of the current settings and state, including what commands changed.
    LoggerConfig Snapshot() const;

    // Every byte received from the client and every byte actually sent to it, in order.
    Bytes Received() const;
    Bytes Sent() const;
    // Empties both logs; silentAfterBytes counts afresh from here.
    void ClearLogs();
    // True once Received() (Sent()) holds at least `count` bytes; false after `timeout`.
    bool WaitForReceived(std::size_t count, Milliseconds timeout) const;
    bool WaitForSent(std::size_t count, Milliseconds timeout) const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Outgoing {
        std::uint8_t byte;
        Clock::time_point due;
    };

    void Serve();
    void TakeInput();
    void Schedule(const Bytes& answer, const Timing& timing);
    void SendDue();

    PseudoTerminal terminal_;
    int wakeRead_ = -1;  // a byte here ends Serve()
    int wakeWrite_ = -1;

    mutable std::mutex mutex_;  // guards everything below
    mutable std::condition_variable logged_;
    Logger logger_;
    Bytes received_;
    Bytes sent_;

    // Used by the serving thread only: answer bytes not yet sent, each with the moment it is
    // due, and the moment the line is free for the next answer.
    std::deque<Outgoing> outgoing_;
    Clock::time_point lineFreeAt_{};

    std::thread thread_;
};

}  // namespace vkm::sim
