/*
 * Closes and re-opens the link to try or adopt a port, keeping it marked busy until the function
 * returns.
 */
#include "link/PortSwitch.h"

#include "link/LinkBusy.h"
#include "link/TestLink.h"

namespace vkm {

PortTestResult TestPort(SerialLink& link, const QString& candidate) {
    const LinkBusy busy(link);
    link.CloseLink();
    link.OpenLink(candidate);
    if (link.LinkError() != 0) return PortTestResult::Unavailable;
    return TestLink(link) ? PortTestResult::Answered : PortTestResult::NoAnswer;
}

void ChoosePort(SerialLink& link, QString& portName, const QString& candidate) {
    const LinkBusy busy(link);
    link.CloseLink();
    link.OpenLink(candidate);
    // Tested before the next OpenLink, which overwrites the error with its own result.
    if (link.LinkError() == 0) portName = candidate;
    link.CloseLink();
    link.OpenLink(portName);
}

}  // namespace vkm
