#pragma once
// The local clock as routines ask it; tests fix it.
#include <QDateTime>
#include <functional>

namespace vkm {

using Clock = std::function<QDateTime()>;

}  // namespace vkm
