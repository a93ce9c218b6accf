#pragma once
// The program's event pump: repaints, timers and window-system events are processed, but
// the user's clicks and keys that arrive meanwhile are dropped, not kept for later (Qt's
// ExcludeUserInputEvents would deliver them after the exchange, starting what the user
// no longer meant). A box that a handler opens during the pump stays usable.
#include "core/EventPump.h"

namespace vkm {

class WindowEventPump : public EventPump {
  public:
    void LetWindowRepaint() override;
};

}  // namespace vkm
