#pragma once
// The serial ports the port window offers: what the system reports, named and
// ordered as users of each system expect, and the one the settings mean.
#include <QList>
#include <QString>

namespace vkm {

// One serial port as the system reports it.
struct SystemPort {
    QString name;      // the system's name: COM3, ttyUSB0
    QString location;  // what opens it: \\.\COM3, /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
};

// What the system knows of its serial ports; tests give their own.
class PortSystem {
  public:
    virtual ~PortSystem() = default;
    virtual QList<SystemPort> Ports() const = 0;
    // True when the port `portName` means exists but this user may not open it.
    virtual bool PermissionMissing(const QString& portName) const = 0;
};

// Windows: COM12 is offered as Com12, ports 1-999 in numeric order. Linux: the
// kernel's names (ttyS0, ttyUSB0) by kind, then by number.
enum class PortNaming { Windows, Linux };

#ifdef Q_OS_WIN
inline constexpr PortNaming kHostPortNaming = PortNaming::Windows;
#else
inline constexpr PortNaming kHostPortNaming = PortNaming::Linux;
#endif

struct PortItem {
    QString name;  // shown, and stored as the port name once chosen
    QString toolTip;
};

struct PortChoice {
    QList<PortItem> items;
    int preselected = -1;  // the item the port name means; -1 for none
};

// The items for `ports`, and the one `portName` (the port in use) means. Windows
// preselects the item spelt exactly like it. Linux preselects the item of the
// device it opens, and offers the port in use even when the system does not list
// it (a pseudo-terminal, an adapter just unplugged).
PortChoice ChoosablePorts(const QList<SystemPort>& ports, const QString& portName,
                          PortNaming naming);

}  // namespace vkm
