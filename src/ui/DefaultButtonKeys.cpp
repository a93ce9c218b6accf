#include "ui/DefaultButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace vkm {
namespace {

// Enter or Return alone, or Enter of the keypad.
bool IsEnter(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return) return key.modifiers() == Qt::NoModifier;
    return key.key() == Qt::Key_Enter &&
           (key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier);
}

}  // namespace

DefaultButtonKeys::DefaultButtonKeys(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

bool DefaultButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    if (!IsEnter(*static_cast<QKeyEvent*>(event))) return false;
    // A focused push button takes Enter for itself, as on Windows.
    if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
        if (focused->window() != window_ || !focused->isEnabled()) return false;
        focused->click();
        return true;
    }
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        // Windows the main window owns hold buttons of their own.
        if (button->window() != window_) continue;
        if (button->isDefault() && button->isEnabled() && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

}  // namespace vkm
