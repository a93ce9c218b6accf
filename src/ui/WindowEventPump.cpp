/*
 * Processes pending events with an application-wide filter in place that discards user input. The
 * filter lives only as long as the LetWindowRepaint() call, so input is delivered normally again
 * once it returns. Timers and other handlers can run inside the call, so callers must expect
 * program state to change across it.
 */
#include "ui/WindowEventPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace vkm {
namespace {

bool IsUserInput(QEvent::Type type) {
    // Types not listed, such as mouse moves and paints, pass through.
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

// Swallows user input for as long as it lives, except while a modal box opened after
// it is on screen: that box is waiting for the user.
class InputDropper : public QObject {
  public:
    InputDropper() : modalAtStart_(QGuiApplication::modalWindow()) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!IsUserInput(event->type())) return false;
        const QWindow* modal = QGuiApplication::modalWindow();
        // True stops the event. A modal window already open at the start does not lift the block;
        // only a different one does.
        return modal == nullptr || modal == modalAtStart_;
    }

  private:
    // Becomes null if that window is destroyed during the pump, so a dangling pointer is never
    // compared.
    QPointer<QWindow> modalAtStart_;
};

}  // namespace

void WindowEventPump::LetWindowRepaint() {
    const InputDropper dropper;
    QCoreApplication::processEvents();
}

}  // namespace vkm
