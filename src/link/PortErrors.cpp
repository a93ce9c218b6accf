/*
 * Turns a Qt serial port error into Czech text by searching a small table, and adds the system's
 * own reason when there is one.
 */
#include "link/PortErrors.h"

#include <algorithm>
#include <iterator>

namespace vkm {
namespace {

struct ErrorMeaning {
    QSerialPort::SerialPortError error;
    const char* text;
};

constexpr ErrorMeaning kMeanings[] = {
    {QSerialPort::DeviceNotFoundError, "port neexistuje"},
    {QSerialPort::PermissionError, "k portu není přístup (má ho jiný program, nebo chybí právo)"},
    {QSerialPort::OpenError, "port už je otevřen"},
    {QSerialPort::NotOpenError, "port není otevřen"},
    {QSerialPort::WriteError, "na port nelze zapisovat"},
    {QSerialPort::ReadError, "z portu nelze číst"},
    {QSerialPort::ResourceError, "port přestal být dostupný (odpojen?)"},
    {QSerialPort::UnsupportedOperationError, "port nepodporuje potřebné nastavení"},
    {QSerialPort::TimeoutError, "vypršel čas čekání na data"},
};

QString Meaning(QSerialPort::SerialPortError error) {
    const auto* found = std::find_if(std::begin(kMeanings), std::end(kMeanings),
                                     [error](const ErrorMeaning& m) { return m.error == error; });
    // The texts hold Czech letters in UTF-8, so they are not read as Latin-1; an error without a
    // row, such as UnknownError, gets the general text.
    return QString::fromUtf8(found == std::end(kMeanings) ? "neznámá chyba portu" : found->text);
}

}  // namespace

QString PortErrorText(QSerialPort::SerialPortError error, const QString& systemReason) {
    if (systemReason.isEmpty()) return Meaning(error);
    // One arg call fills both places, so a %1 that happens to stand in the system's reason is not
    // replaced in turn.
    return QStringLiteral("%1 (%2)").arg(Meaning(error), systemReason);
}

}  // namespace vkm
