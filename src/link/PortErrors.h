#pragma once
// What a serial port's failure means, said in Czech: Qt names it in English only.
#include <QSerialPort>
#include <QString>

namespace vkm {

// "vypršel čas čekání na data (Operation timed out)": the meaning of `error`, then the
// system's reason in brackets when there is one.
QString PortErrorText(QSerialPort::SerialPortError error, const QString& systemReason);

}  // namespace vkm
