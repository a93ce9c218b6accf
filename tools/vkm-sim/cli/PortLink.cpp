/*
 * Ties the life of a symbolic link to that of an object.
 */
#include "cli/PortLink.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vkm::sim {

namespace fs = std::filesystem;

PortLink::PortLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {
    // Looks at the link itself, so one whose target is gone still counts as existing.
    const fs::file_status status = fs::symlink_status(path_);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status))
            throw std::runtime_error(path_ + " exists and is not a symbolic link");
        fs::remove(path_);
    }
    fs::create_symlink(target_, path_);
}

PortLink::~PortLink() {
    // The error_code overloads keep file errors from throwing out of the destructor.
    std::error_code error;
    if (fs::read_symlink(path_, error) == target_) fs::remove(path_, error);
}

}  // namespace vkm::sim
