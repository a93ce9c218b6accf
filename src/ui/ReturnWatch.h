#pragma once
// Tells a window when the user comes back to it from another window of the program,
// and when it is activated for the first time after Arm(). Coming back from another
// application, from a box a handler opened, or from a menu, does not count: that would
// wipe what the window shows while a handler is still at work.
#include <QObject>

class QWidget;
class QWindow;

namespace vkm {

class ReturnWatch : public QObject {
    Q_OBJECT

  public:
    // Armed from the start: the first activation of `window` counts. Returned comes queued,
    // so that its handler may open boxes of its own; a handler that opens none may take it
    // at once (Qt::DirectConnection), before any input that came with the return.
    explicit ReturnWatch(QWidget* window, Qt::ConnectionType delivery = Qt::QueuedConnection);

    // The next activation counts, wherever the user comes from.
    void Arm() { armed_ = true; }

  signals:
    void Returned();

  private:
    void FocusWindowChanged(QWindow* focusWindow);

    QWidget* window_;
    Qt::ConnectionType delivery_;
    bool armed_ = true;
    bool previousModal_ = false;  // the window that had the focus last was a modal box
};

}  // namespace vkm
