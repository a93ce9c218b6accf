#pragma once
// A modeless secondary window brought up from a menu.
#include <QWidget>

namespace vkm {

// Shows `window` usable and in front; nothing when there is none.
void ShowModeless(QWidget* window);

}  // namespace vkm
