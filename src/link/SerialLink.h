#pragma once
// The one serial link to the logger: 2400 baud, 8N1, no flow control, DTR/RTS on.
// Every exchange with the logger is built from the operations below, and holds a
// LinkBusy on it for its whole length, so that no two exchanges interleave on the wire.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vkm {

class SerialLink : public QObject {
    Q_OBJECT

  public:
    // timeScale multiplies every time-out; the program runs at 1, tests may shrink it.
    explicit SerialLink(double timeScale = 1.0);
    ~SerialLink();

    // Releases any open port, then opens `portName` with the fixed line settings.
    // Success shows as LinkError() == 0; a failure is never reported otherwise.
    void OpenLink(const QString& portName);
    void CloseLink();
    bool IsOpen() const;

    // Discards everything pending in both directions, including bytes already fetched.
    void DiscardPending();
    // Writes one byte to the line before returning.
    void PutByte(std::uint8_t byte);
    // True as soon as a received byte can be taken; false when none came within `ms`.
    bool AwaitInput(int ms);
    // The next received byte, waiting up to `ms` for it; 0 when none came.
    std::uint8_t TakeByte(int ms);
    // One byte of an answer (W/R): wait up to `waitMs` for input, then take a byte with
    // time-out `readMs`; nothing when no input came.
    std::optional<std::uint8_t> AwaitByte(int waitMs, int readMs);
    // The same, where a byte that does not come counts as 0.
    std::uint8_t AnswerByte(int waitMs, int readMs) {
        return AwaitByte(waitMs, readMs).value_or(0);
    }

    // From here on a wait for input ends early, as if nothing came and without an error,
    // once `stopRequested` says so (asked every tenth of a second).
    void InterruptWaitsWhen(std::function<bool()> stopRequested);

    // 0 after a successful operation, non-zero after a failed one.
    int LinkError() const { return linkError_; }
    // In Czech, the system's own words after it.
    QString LinkErrorText() const { return linkErrorText_; }

    // True while an exchange holds a LinkBusy on this link.
    bool IsBusy() const { return busyDepth_ > 0; }

  signals:
    // The outermost LinkBusy has ended: an exchange that waited for the link may start.
    void BecameIdle();

  private:
    friend class LinkBusy;

    int Scaled(int ms) const;
    bool FetchPending(int ms);
    bool WaitForInput(int ms);
    void RecordResult();

    double timeScale_;
    std::unique_ptr<QSerialPort> port_;
    QByteArray fetched_;  // received, not yet taken
    qsizetype taken_ = 0;
    int linkError_ = 0;
    QString linkErrorText_;
    QString openFailure_;  // why the last open failed; empty after a successful one
    int busyDepth_ = 0;    // LinkBusy scopes open on this link
    std::function<bool()> stopRequested_;
};

// Maps a port name as the user sees it to what the operating system opens.
// Windows: the name unchanged. Linux: see LinuxPortLocation.
QString SystemPortLocation(const QString& portName);
// "ComN" -> /dev/ttyS(N-1), "/..." is a device path, anything else a name in /dev.
QString LinuxPortLocation(const QString& portName);

}  // namespace vkm
