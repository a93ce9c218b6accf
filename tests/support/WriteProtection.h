#pragma once
// Makes a file or folder refuse writes while it lives, as a read-only file or a protected
// program folder does for a user. The write bits go; where they do not stop this process
// (it runs as root), the file system's immutable flag is set as well. Linux only.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace vkm::test {

class WriteProtection {
  public:
    explicit WriteProtection(std::string path) : path_(std::move(path)) {
        struct stat status {};
        if (stat(path_.c_str(), &status) != 0) return;
        savedMode_ = status.st_mode & 07777;
        chmod(path_.c_str(), savedMode_ & ~mode_t(0222));
        if (access(path_.c_str(), W_OK) == 0) immutable_ = SetImmutable(true);
    }
    ~WriteProtection() {
        if (immutable_) SetImmutable(false);
        if (savedMode_) chmod(path_.c_str(), savedMode_);
    }
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    // Whether this process is now refused writing (for a folder: adding entries).
    bool Active() const { return access(path_.c_str(), W_OK) != 0; }

  private:
    bool SetImmutable(bool on) const {
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::string path_;
    mode_t savedMode_ = 0;
    bool immutable_ = false;
};

}  // namespace vkm::test
