#pragma once
// Driving a modal dialog a handler opens and waits for.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace vkm::test {

// Hands the next modal dialog of its kind to `act` once it is on screen; `act` must end it.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(10);
}

}  // namespace vkm::test
