#pragma once
// Marks the link busy for the length of one exchange. Every exchange routine holds one
// from its first byte to its last, so that a timer whose tick would exchange too can see
// the link is taken and wait (see DeferredExchange). Scopes nest: a routine built from
// other exchanges holds the link across all of them.
#include "link/SerialLink.h"

namespace vkm {

class LinkBusy {
  public:
    explicit LinkBusy(SerialLink& link) : link_(link) { ++link_.busyDepth_; }
    ~LinkBusy() {
        if (--link_.busyDepth_ == 0) emit link_.BecameIdle();
    }
    LinkBusy(const LinkBusy&) = delete;
    LinkBusy& operator=(const LinkBusy&) = delete;

  private:
    SerialLink& link_;
};

}  // namespace vkm
