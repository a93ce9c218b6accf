#pragma once
// Moving the link to another port: trying a port out ("Test") and making it the
// program's port ("OK").
#include <QString>

#include "link/SerialLink.h"

namespace vkm {

enum class PortTestResult { Unavailable, Answered, NoAnswer };

// Re-opens the link on `candidate` and runs the link test there. The link stays on
// `candidate` afterwards, whatever the result.
PortTestResult TestPort(SerialLink& link, const QString& candidate);

// Makes `candidate` the program's port when it can be opened; `portName` stays as it
// was otherwise. Either way the link ends up re-opened on `portName`.
void ChoosePort(SerialLink& link, QString& portName, const QString& candidate);

}  // namespace vkm
