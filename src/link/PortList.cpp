#include "link/PortList.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "link/SerialLink.h"

namespace vkm {
namespace {

// What tells two adapters apart; lines the system leaves empty are left out.
QString PortToolTip(const SystemPort& port) {
    QStringList lines;
    if (!port.description.isEmpty()) lines << port.description;
    if (!port.manufacturer.isEmpty()) lines << QStringLiteral("Výrobce: ") + port.manufacturer;
    if (!port.serialNumber.isEmpty()) {
        lines << QStringLiteral("Sériové číslo: ") + port.serialNumber;
    }
    return lines.join(u'\n');
}

int IndexOf(const QList<PortItem>& items, const QString& name) {
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].name == name) return i;
    }
    return -1;
}

// "Com" and at most three characters from the fourth of the system's name on
// (COM12 -> Com12); grouped by length, so that Com2 comes before Com10.
PortChoice WindowsChoice(const QList<SystemPort>& ports, const QString& portName) {
    constexpr qsizetype kShortest = 4;
    constexpr qsizetype kLongest = 6;
    PortChoice choice;
    for (const SystemPort& port : ports) {
        const QString name = QStringLiteral("Com") + port.name.mid(3, 3);
        if (name.size() >= kShortest && name.size() <= kLongest) {
            choice.items.append({name, PortToolTip(port)});
        }
    }
    std::stable_sort(choice.items.begin(), choice.items.end(), [](const auto& a, const auto& b) {
        if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    choice.preselected = IndexOf(choice.items, portName);
    return choice;
}

// A kernel name split into its kind and its number: ttyUSB10 -> ttyUSB, 10.
struct NameParts {
    QString kind;
    qlonglong number = -1;  // -1: the name ends in no digit
};

NameParts SplitName(const QString& name) {
    qsizetype end = name.size();
    while (end > 0 && name[end - 1] >= u'0' && name[end - 1] <= u'9') --end;
    NameParts parts{name.left(end)};
    if (end < name.size()) parts.number = name.mid(end).toLongLong();
    return parts;
}

bool NaturallyBefore(const SystemPort& a, const SystemPort& b) {
    const NameParts left = SplitName(a.name);
    const NameParts right = SplitName(b.name);
    if (const int kind = QString::compare(left.kind, right.kind, Qt::CaseInsensitive)) {
        return kind < 0;
    }
    if (left.number != right.number) return left.number < right.number;
    return a.name < b.name;
}

// The device a location leads to, so that a link such as /dev/serial/by-id/...
// means the port it points at.
QString DeviceOf(const QString& location) {
    const QString device = QFileInfo(location).canonicalFilePath();
    return device.isEmpty() ? location : device;
}

PortChoice LinuxChoice(QList<SystemPort> ports, const QString& portName) {
    std::stable_sort(ports.begin(), ports.end(), NaturallyBefore);
    const QString device = DeviceOf(LinuxPortLocation(portName));
    PortChoice choice;
    for (const SystemPort& port : ports) {
        if (choice.preselected < 0 && DeviceOf(port.location) == device) {
            choice.preselected = int(choice.items.size());
        }
        choice.items.append({port.name, PortToolTip(port)});
    }
    if (choice.preselected < 0 && !portName.isEmpty()) {
        choice.preselected = int(choice.items.size());
        choice.items.append(
            {portName,
             QStringLiteral("Port z nastavení; systém jej mezi sériovými porty neuvádí")});
    }
    return choice;
}

}  // namespace

PortChoice ChoosablePorts(const QList<SystemPort>& ports, const QString& portName,
                          PortNaming naming) {
    return naming == PortNaming::Windows ? WindowsChoice(ports, portName)
                                         : LinuxChoice(ports, portName);
}

}  // namespace vkm
