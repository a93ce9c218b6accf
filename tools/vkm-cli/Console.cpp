/*
 * Puts the core's messages, gauge and status lines on two text streams. Progress redraws one line
 * of the error stream in place, and drawnPercent_ remembers whether that line is open, so a
 * message closes it first. ShowGauge must precede SetGaugeProgress, which divides by the maximum
 * it sets.
 */
#include "Console.h"

#include <QFileDevice>
#include <algorithm>

#include "StopSignals.h"

namespace vkm::cli {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

Console::Console(QTextStream& out, QTextStream& err, bool drawProgress)
    : out_(out), err_(err), drawProgress_(drawProgress) {}

// Answers no without waiting, so a script never hangs on a question.
bool Console::Confirm(const QString& text) {
    Say(text);
    return false;
}

void Console::Say(const QString& text) {
    EndProgressLine();
    err_ << text << '\n';
    err_.flush();
}

bool Console::WriteOut(const QByteArray& bytes) {
    // Text still buffered in the stream must leave before the raw bytes, which bypass it.
    out_.flush();
    QIODevice* device = out_.device();
    auto* file = qobject_cast<QFileDevice*>(device);
    if (device && device->write(bytes) == bytes.size() && (!file || file->flush())) return true;
    Say(QStringLiteral("Standardní výstup: %1")
            .arg(device ? device->errorString() : QStringLiteral("není soubor")));
    return false;
}

bool Console::StopRequested() const {
    return StopSignalled();
}

void Console::ShowGauge(int maximum) {
    EndProgressLine();
    maximum_ = std::max(maximum, 1);
}

// Redrawn only when the percentage changes: a terminal is slower than the line.
void Console::SetGaugeProgress(int value) {
    if (!drawProgress_) return;
    // Multiplied as long long, so large counts do not overflow. 50 of 200 gives 25 percent and 10
    // of the 40 marks.
    const int percent = static_cast<int>(100LL * std::clamp(value, 0, maximum_) / maximum_);
    if (percent == drawnPercent_) return;
    drawnPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    err_ << '\r' << '[' << QString(filled, u'#') << QString(kBarWidth - filled, u'.') << "] "
         << qSetFieldWidth(3) << percent << qSetFieldWidth(0) << " % " << value << '/' << maximum_;
    err_.flush();
}

void Console::HideGauge() {
    EndProgressLine();
}

void Console::ShowLine(int, const QString& text) {
    out_ << text << '\n';
    out_.flush();
}

void Console::EndProgressLine() {
    if (drawnPercent_ < 0) return;
    err_ << '\n';
    err_.flush();
    drawnPercent_ = -1;
}

}  // namespace vkm::cli
