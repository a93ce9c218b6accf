#pragma once
// An event pump that processes nothing and counts how often a routine let the window repaint.
#include "core/EventPump.h"

namespace vkm::test {

class CountingPump : public EventPump {
  public:
    void LetWindowRepaint() override { ++rounds; }

    int rounds = 0;
};

}  // namespace vkm::test
