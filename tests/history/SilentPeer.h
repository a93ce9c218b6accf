#pragma once
// A TCP peer on 127.0.0.1 that takes connections (the system does, for the listening
// socket) and never answers: a server that has hung, or a network that swallows replies.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vkm::test {

class SilentPeer {
  public:
    SilentPeer() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_GE(socket_, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(socket_, 4), 0);
        EXPECT_EQ(getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~SilentPeer() { close(socket_); }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    int Port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace vkm::test
