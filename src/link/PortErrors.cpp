#include "link/PortErrors.h"

namespace vkm {
namespace {

QString Meaning(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::NoError:
            return QStringLiteral("bez chyby");
        case QSerialPort::DeviceNotFoundError:
            return QStringLiteral("port neexistuje");
        case QSerialPort::PermissionError:
            return QStringLiteral("k portu není přístup (má ho jiný program, nebo chybí právo)");
        case QSerialPort::OpenError:
            return QStringLiteral("port už je otevřen");
        case QSerialPort::NotOpenError:
            return QStringLiteral("port není otevřen");
        case QSerialPort::WriteError:
            return QStringLiteral("na port nelze zapisovat");
        case QSerialPort::ReadError:
            return QStringLiteral("z portu nelze číst");
        case QSerialPort::ResourceError:
            return QStringLiteral("port přestal být dostupný (odpojen?)");
        case QSerialPort::UnsupportedOperationError:
            return QStringLiteral("port nepodporuje potřebné nastavení");
        case QSerialPort::TimeoutError:
            return QStringLiteral("vypršel čas čekání na data");
        case QSerialPort::UnknownError:
            break;
    }
    return QStringLiteral("neznámá chyba portu");
}

}  // namespace

QString PortErrorText(QSerialPort::SerialPortError error, const QString& systemReason) {
    if (systemReason.isEmpty()) return Meaning(error);
    return QStringLiteral("%1 (%2)").arg(Meaning(error), systemReason);
}

}  // namespace vkm
