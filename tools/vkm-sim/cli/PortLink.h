#pragma once
// A symbolic link to the simulator's port under a fixed name, for as long as the object lives.
#include <string>

namespace vkm::sim {

class PortLink {
  public:
    // Replaces a symbolic link left at `path` by an earlier run, never any other file.
    // Throws std::runtime_error or std::system_error when the link cannot be made.
    PortLink(std::string path, std::string target);
    // Removes the link, unless it no longer points to the port.
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

  private:
    std::string path_;
    std::string target_;
};

}  // namespace vkm::sim
