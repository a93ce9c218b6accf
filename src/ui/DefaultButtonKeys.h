#pragma once
// Enter in a window that is not a dialog acts as on Windows: it clicks the focused push
// button, and elsewhere the default button (the main window makes "Ulož" its default
// button once a usable site is chosen).
#include <QObject>

class QWidget;

namespace vkm {

class DefaultButtonKeys : public QObject {
    Q_OBJECT

  public:
    // Watches the keys `window` and its controls leave unhandled; owned by `window`.
    explicit DefaultButtonKeys(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* const window_;
};

}  // namespace vkm
