/*
 * Opens a pseudo-terminal pair with raw line settings, makes the master non-blocking, looks up the
 * slave's path and holds both descriptors until destruction.
 */
#include "sim/PseudoTerminal.h"

#include <fcntl.h>
#include <limits.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vkm::sim {

namespace {

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void AddFlags(int fd, int statusFlags, int fdFlags) {
    // Reads the present flags first, so that setting new ones keeps the others.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | statusFlags) < 0 ||
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | fdFlags) < 0) {
        ThrowErrno("fcntl");
    }
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    // Raw from the start: no echo, no line editing, no translation of CR/LF or control bytes.
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B2400);
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) < 0) ThrowErrno("openpty");
    try {
        AddFlags(master_, O_NONBLOCK, FD_CLOEXEC);
        AddFlags(slave_, 0, FD_CLOEXEC);
        char path[PATH_MAX];
        if (const int error = ttyname_r(slave_, path, sizeof path); error != 0) {
            // ttyname_r returns its error code, while ThrowErrno reads errno.
            errno = error;
            ThrowErrno("ttyname_r");
        }
        slavePath_ = path;
    } catch (...) {
        // The destructor does not run when a constructor throws, so both ends are closed here.
        close(slave_);
        close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    close(slave_);
    close(master_);
}

}  // namespace vkm::sim
