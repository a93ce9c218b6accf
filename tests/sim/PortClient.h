#pragma once
// A plain POSIX client of the simulated logger's port, as a serial program would open it.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "sim/Logger.h"

namespace vkm::sim::test {

class PortClient {
  public:
    explicit PortClient(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    }
    ~PortClient() { close(fd_); }
    PortClient(const PortClient&) = delete;
    PortClient& operator=(const PortClient&) = delete;

    void Send(const Bytes& bytes) const {
        if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("short write");
        }
    }

    // Up to `count` bytes; stops early when nothing comes for `limit`. The limit is generous:
    // on a busy machine the logger's thread may wait long for its turn.
    Bytes Read(std::size_t count, Milliseconds limit = std::chrono::seconds(10)) const {
        Bytes got;
        while (got.size() < count) {
            pollfd fd{fd_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0) break;
            std::uint8_t buffer[4096];
            const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // True when no byte comes for `quiet`: after the whole answer has been read, nothing
    // more follows it.
    bool StaysQuietFor(Milliseconds quiet) const { return Read(SIZE_MAX, quiet).empty(); }

  private:
    int fd_;
};

}  // namespace vkm::sim::test
