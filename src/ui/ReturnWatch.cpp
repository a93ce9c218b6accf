/*
 * Follows the program's focus changes and emits Returned when its window gains the focus while
 * armed. Focus on another non-modal window arms it, unless the focus came there straight from a
 * modal box.
 */
#include "ui/ReturnWatch.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace vkm {

ReturnWatch::ReturnWatch(QWidget* window, Qt::ConnectionType delivery)
    : QObject(window), window_(window), delivery_(delivery) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ReturnWatch::FocusWindowChanged);
}

void ReturnWatch::FocusWindowChanged(QWindow* focusWindow) {
    if (focusWindow == nullptr) return;  // another application took the focus
    // A menu belongs to the window that opened it.
    if (focusWindow->type() == Qt::Popup) return;
    const bool modal = focusWindow->modality() != Qt::NonModal;
    if (focusWindow == window_->windowHandle()) {
        // Disarmed before delivery, so one return gives one signal.
        if (std::exchange(armed_, false)) {
            QMetaObject::invokeMethod(this, &ReturnWatch::Returned, delivery_);
        }
    } else if (!modal && !previousModal_) {
        armed_ = true;
    }
    previousModal_ = modal;
}

}  // namespace vkm
