#pragma once
// The serial ports of the machine the program runs on.
#include "link/PortList.h"

namespace vkm {

class HostPorts : public PortSystem {
  public:
    // The ports QSerialPortInfo finds.
    QList<SystemPort> Ports() const override;
    // Linux: the device file exists but denies this user reading or writing, as it does
    // to a user outside the dialout group. Windows has no such case: false.
    bool PermissionMissing(const QString& portName) const override;
};

}  // namespace vkm
