/*
 * Lists the machine's serial ports through Qt and asks the operating system whether this user may
 * open a given one.
 */
#include "link/HostPorts.h"

#include <QFile>
#include <QSerialPortInfo>

#include "link/SerialLink.h"

#ifndef Q_OS_WIN
#include <unistd.h>

#include <cerrno>
#endif

namespace vkm {

QList<SystemPort> HostPorts::Ports() const {
    QList<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append({info.portName(), info.systemLocation(), info.description(),
                      info.manufacturer(), info.serialNumber()});
    }
    return ports;
}

bool HostPorts::PermissionMissing(const QString& portName) const {
#ifdef Q_OS_WIN
    Q_UNUSED(portName);
    return false;
#else
    const QByteArray path = QFile::encodeName(SystemPortLocation(portName));
    // errno counts only once access has failed; a device that does not exist sets ENOENT and so
    // gives false.
    return ::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES;
#endif
}

}  // namespace vkm
