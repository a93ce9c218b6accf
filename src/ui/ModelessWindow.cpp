/*
 * Brings a window up ready for use, even if already open behind others.
 */
#include "ui/ModelessWindow.h"

namespace vkm {

void ShowModeless(QWidget* window) {
    if (!window) return;
    window->setEnabled(true);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace vkm
