/*
 * Swaps the process-wide TZ and restores it on destruction, so overlapping objects must end in
 * reverse order.
 */
#pragma once
// Local time follows TZ while the object lives. POSIX only.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vkm::test {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string, since the setenv below may invalidate getenv's pointer.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    // Empty when TZ was unset, which differs from TZ set to "".
    std::optional<std::string> saved_;
};

}  // namespace vkm::test
