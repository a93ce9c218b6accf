/*
 * Runs a logger on one background thread. Serve sleeps until input, a due byte or the stop signal;
 * TakeInput passes received bytes to the logger and Schedule queues the answers with their due
 * times, which SendDue later writes out. The mutex guards the logger and both logs, which other
 * threads read and change, while the queue belongs to the serving thread and needs no lock. Stop
 * must join that thread before the pipe is closed.
 */
#include "sim/SimulatedLogger.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace vkm::sim {

namespace {

timespec ToTimespec(std::chrono::nanoseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    // The nanosecond part must stay below one second: 1.5 s becomes 1 and 500000000.
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

}  // namespace

SimulatedLogger::SimulatedLogger(LoggerConfig config) : logger_(std::move(config)) {
    int wake[2];
    if (pipe(wake) < 0) throw std::system_error(errno, std::generic_category(), "pipe");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    fcntl(wakeRead_, F_SETFD, FD_CLOEXEC);
    fcntl(wakeWrite_, F_SETFD, FD_CLOEXEC);
    // Started last, since Serve polls the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

SimulatedLogger::~SimulatedLogger() {
    Stop();
    close(wakeRead_);
    close(wakeWrite_);
}

void SimulatedLogger::Stop() {
    // Already stopped: the destructor calls this again after an explicit Stop().
    if (!thread_.joinable()) return;
    const std::uint8_t wake = 1;
    while (write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void SimulatedLogger::Serve() {
    for (;;) {
        std::array<pollfd, 2> fds{{{wakeRead_, POLLIN, 0}, {terminal_.Master(), POLLIN, 0}}};
        timespec wait{};
        const timespec* timeout = nullptr;  // nothing to send: sleep until input comes
        if (!outgoing_.empty()) {
            const auto left = outgoing_.front().due - Clock::now();
            if (left.count() <= 0) {
                // Asked for only when a byte is due; a terminal with room is writable, and ppoll
                // would otherwise return at once, over and over.
                fds[1].events |= POLLOUT;
            } else {
                wait = ToTimespec(left);
                timeout = &wait;
            }
        }
        if (ppoll(fds.data(), fds.size(), timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A hang-up cannot come while the terminal keeps its own slave open; were it to, stop
        // rather than spin on it.
        if (fds[0].revents != 0 || (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
        if (fds[1].revents & POLLIN) TakeInput();
        if (fds[1].revents & POLLOUT) SendDue();
    }
}

void SimulatedLogger::TakeInput() {
    std::array<std::uint8_t, 256> buffer;
    const ssize_t count = read(terminal_.Master(), buffer.data(), buffer.size());
    if (count <= 0) return;
    std::lock_guard lock(mutex_);
    for (ssize_t i = 0; i < count; ++i) {
        received_.push_back(buffer[static_cast<std::size_t>(i)]);
        Schedule(logger_.Respond(buffer[static_cast<std::size_t>(i)]), TimingOf(logger_.Config()));
    }
    logged_.notify_all();
}

void SimulatedLogger::Schedule(const Bytes& answer, const Timing& timing) {
    if (answer.empty()) return;
    // An answer starts now on an idle line, else when the previous one ends. Two paced one-byte
    // answers requested together are due about 4.2 and 8.3 ms later.
    const auto start = std::max(Clock::now(), lineFreeAt_);
    const auto offsets = ByteOffsets(answer.size(), timing);
    for (std::size_t i = 0; i < answer.size(); ++i) {
        outgoing_.push_back({answer[i], start + offsets[i]});
    }
    lineFreeAt_ = outgoing_.back().due;
}

// Writes every byte that is due; a logger fallen silent drops them instead.
void SimulatedLogger::SendDue() {
    const auto now = Clock::now();
    Bytes due;
    for (const Outgoing& out : outgoing_) {
        // Relies on the queue being in due order: the first byte still early ends the search.
        if (out.due > now) break;
        due.push_back(out.byte);
    }
    std::lock_guard lock(mutex_);
    std::size_t allowed = due.size();
    if (const auto limit = logger_.Config().faults.silentAfterBytes) {
        // Compared before subtracting, as the unsigned difference would wrap: a limit of 10 allows
        // 2 more after 8 sent, and none after 12.
        allowed = std::min(allowed, *limit > sent_.size() ? *limit - sent_.size() : 0);
    }
    std::size_t written = 0;
    if (allowed > 0) {
        const ssize_t count = write(terminal_.Master(), due.data(), allowed);
        if (count <= 0) return;  // the client's side is full: retry when it has room
        written = static_cast<std::size_t>(count);
        sent_.insert(sent_.end(), due.begin(), due.begin() + count);
        logged_.notify_all();
    }
    // After a short write the unsent bytes stay queued. Otherwise everything due goes, including
    // bytes over the limit: with 5 due and 2 allowed, writing 2 removes 5, writing 1 removes 1.
    const std::size_t done = written < allowed ? written : due.size();
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(done));
}

void SimulatedLogger::Configure(const std::function<void(LoggerConfig&)>& change) {
    std::lock_guard lock(mutex_);
    change(logger_.Config());
}

LoggerConfig SimulatedLogger::Snapshot() const {
    std::lock_guard lock(mutex_);
    // Copied while the lock is held, so the serving thread cannot change it midway.
    return logger_.Config();
}

Bytes SimulatedLogger::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

Bytes SimulatedLogger::Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void SimulatedLogger::ClearLogs() {
    std::lock_guard lock(mutex_);
    received_.clear();
    sent_.clear();
}

bool SimulatedLogger::WaitForReceived(std::size_t count, Milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The lock is released while waiting, and the count is checked again at each wake-up.
    return logged_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

bool SimulatedLogger::WaitForSent(std::size_t count, Milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return logged_.wait_for(lock, timeout, [&] { return sent_.size() >= count; });
}

}  // namespace vkm::sim
