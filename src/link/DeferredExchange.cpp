#include "link/DeferredExchange.h"

#include <utility>

namespace vkm {

DeferredExchange::DeferredExchange(SerialLink& link, std::function<void()> exchange,
                                   QObject* parent)
    : QObject(parent), link_(link), exchange_(std::move(exchange)) {
    // Queued: the exchange that just ended may still be showing its result.
    connect(&link_, &SerialLink::BecameIdle, this, &DeferredExchange::RunIfFree,
            Qt::QueuedConnection);
}

void DeferredExchange::Request() {
    waiting_ = true;
    RunIfFree();
}

void DeferredExchange::RunIfFree() {
    if (!waiting_ || link_.IsBusy()) return;
    waiting_ = false;
    exchange_();
}

}  // namespace vkm
