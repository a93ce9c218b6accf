#pragma once
// Long exchanges and writes run on the UI thread; between two steps they let the window
// repaint through this one interface. The program's pump processes repaints and timers
// but drops the user's clicks and keys; tests count the calls or do nothing.
namespace vkm {

class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void LetWindowRepaint() = 0;
    // The user asked to stop a download and keep what came (the command line's Ctrl-C).
    virtual bool StopRequested() const { return false; }
};

}  // namespace vkm
