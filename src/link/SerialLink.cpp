#include "link/SerialLink.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "link/PortErrors.h"

namespace vkm {
namespace {

// A written byte reaches the line within this time even on a busy system.
constexpr int kWriteTimeoutMs = 1000;
// How often a wait for input asks whether it should stop.
constexpr qint64 kStopCheckMs = 100;

}  // namespace

SerialLink::SerialLink(double timeScale) : timeScale_(timeScale) {}

SerialLink::~SerialLink() {
    CloseLink();
}

void SerialLink::OpenLink(const QString& portName) {
    CloseLink();
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(SystemPortLocation(portName));
    port_->setBaudRate(QSerialPort::Baud2400);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        RecordResult();
        openFailure_ = linkErrorText_;
        return;
    }
    openFailure_.clear();
    // A pseudo-terminal has no modem lines; failing to switch them is not a failure to open.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    port_->clearError();
    DiscardPending();
}

void SerialLink::CloseLink() {
    if (port_) port_->close();
    port_.reset();
    fetched_.clear();
    taken_ = 0;
}

bool SerialLink::IsOpen() const {
    return port_ && port_->isOpen();
}

void SerialLink::DiscardPending() {
    fetched_.clear();
    taken_ = 0;
    if (IsOpen()) port_->clear(QSerialPort::AllDirections);
    RecordResult();
}

void SerialLink::PutByte(std::uint8_t byte) {
    if (!IsOpen()) {
        RecordResult();
        return;
    }
    const char c = static_cast<char>(byte);
    if (port_->write(&c, 1) == 1) port_->waitForBytesWritten(kWriteTimeoutMs);
    RecordResult();
}

bool SerialLink::AwaitInput(int ms) {
    if (taken_ < fetched_.size()) {
        linkError_ = 0;
        return true;
    }
    return FetchPending(Scaled(ms));
}

std::uint8_t SerialLink::TakeByte(int ms) {
    if (taken_ >= fetched_.size() && !FetchPending(Scaled(ms))) return 0;
    linkError_ = 0;
    return static_cast<std::uint8_t>(fetched_[taken_++]);
}

std::optional<std::uint8_t> SerialLink::AwaitByte(int waitMs, int readMs) {
    if (!AwaitInput(waitMs)) return std::nullopt;
    return TakeByte(readMs);
}

int SerialLink::Scaled(int ms) const {
    return static_cast<int>(std::lround(ms * timeScale_));
}

// Moves whatever the port has received into `fetched_`, waiting up to `ms` when
// nothing is there yet. True when at least one byte can be taken afterwards.
bool SerialLink::FetchPending(int ms) {
    if (!IsOpen()) {
        RecordResult();
        return false;
    }
    if (port_->bytesAvailable() == 0 && !WaitForInput(ms)) {
        RecordResult();
        return false;
    }
    fetched_.remove(0, taken_);
    taken_ = 0;
    fetched_.append(port_->readAll());
    RecordResult();
    return !fetched_.isEmpty();
}

void SerialLink::InterruptWaitsWhen(std::function<bool()> stopRequested) {
    stopRequested_ = std::move(stopRequested);
}

// Up to `ms` for input, in short steps when a stop request may end the wait.
bool SerialLink::WaitForInput(int ms) {
    if (!stopRequested_) return port_->waitForReadyRead(ms);
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (stopRequested_()) {
            port_->clearError();
            return false;
        }
        const qint64 step = std::min(deadline.remainingTime(), kStopCheckMs);
        if (port_->waitForReadyRead(static_cast<int>(step))) return true;
        if (port_->error() != QSerialPort::TimeoutError || deadline.hasExpired()) return false;
        port_->clearError();
    }
}

void SerialLink::RecordResult() {
    const auto error = port_ ? port_->error() : QSerialPort::NotOpenError;
    linkError_ = error;
    if (error != QSerialPort::NoError) {
        linkErrorText_ = PortErrorText(error, port_ ? port_->errorString() : QString());
    } else if (!port_->isOpen()) {
        // Not open: why the last open failed says more than that.
        linkError_ = QSerialPort::NotOpenError;
        linkErrorText_ =
            openFailure_.isEmpty() ? PortErrorText(QSerialPort::NotOpenError, {}) : openFailure_;
    } else {
        linkErrorText_.clear();
    }
    if (port_) port_->clearError();
}

QString LinuxPortLocation(const QString& portName) {
    static const QRegularExpression windowsName(QStringLiteral("^com([0-9]+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const auto match = windowsName.match(portName);
    if (match.hasMatch()) {
        const int number = match.captured(1).toInt();
        if (number >= 1) return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    if (portName.startsWith(u'/')) return portName;
    return QStringLiteral("/dev/") + portName;
}

QString SystemPortLocation(const QString& portName) {
#ifdef Q_OS_WIN
    return portName;
#else
    return LinuxPortLocation(portName);
#endif
}

}  // namespace vkm
