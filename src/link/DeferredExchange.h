#pragma once
// An exchange a timer starts (the live readout's tick): it never cuts into another one.
// Requested while the link is free, it runs at once; requested while an exchange holds
// the link, it runs once, from the event loop, after the link has become free again.
// Requests made while it waits count as one.
#include <QObject>
#include <functional>

#include "link/SerialLink.h"

namespace vkm {

class DeferredExchange : public QObject {
    Q_OBJECT

  public:
    DeferredExchange(SerialLink& link, std::function<void()> exchange, QObject* parent = nullptr);

    // The timer's handler calls this instead of the exchange.
    void Request();
    // A request is waiting for the link.
    bool Waiting() const { return waiting_; }

  private:
    void RunIfFree();

    SerialLink& link_;
    std::function<void()> exchange_;
    bool waiting_ = false;
};

}  // namespace vkm
