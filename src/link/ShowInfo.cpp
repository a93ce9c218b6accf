/*
 * Runs the four status queries in a fixed order under one LinkBusy, turning each answer into a
 * panel line and each cut or unknown one into a fault text. The channel count comes first, because
 * it tells whether a logger is there and because the stored count is divided by it. Without it the
 * other three queries are not sent.
 */
#include "link/ShowInfo.h"

#include "link/LinkBusy.h"
#include "link/LoggerIntervals.h"
#include "link/StatusQueries.h"

namespace vkm {
namespace {

QString CutAnswer(const QString& query) {
    return QStringLiteral("Neúplná odpověď VKM na %1").arg(query);
}

}  // namespace

QString ChannelCountLine(int channelCount) {
    return QStringLiteral(" Počet kanálů     : ") + QString::number(channelCount);
}

QString ReadingCountLine(int readingCount) {
    return QStringLiteral(" Počet odměrů     : ") + QString::number(readingCount);
}

QString IntervalLine(int intervalSeconds) {
    return QStringLiteral(" Interval měření  : ") + IntervalText(intervalSeconds);
}

QString BatteryLine(int batteryCount) {
    // In integers, so that every exact half rounds the same way (4.335 V and 1.445 V up).
    constexpr int kTenMicrovoltsPerCount = 289;  // 2.89 mV; 1000 of them make 10 mV
    // Adding 500 rounds to the nearest hundredth: a count of 1500 gives 433500 + 500 = 434000, so
    // 434 and "4.34".
    const int hundredths = (batteryCount * kTenMicrovoltsPerCount + 500) / 1000;
    // Always a point as decimal separator, whatever the locale.
    return QStringLiteral(" Napětí baterie   : %1.%2 V")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

InfoAnswers ShowInfo(const LoggerSession& logger, StatusPanel& panel, EventPump& pump) {
    SerialLink& link = logger.link;
    LoggerStatus& status = logger.status;
    // The queries take a LinkBusy of their own; this outer one keeps the link busy between them as
    // well.
    const LinkBusy busy(link);

    link.CloseLink();
    link.OpenLink(logger.settings.PortName);
    panel.ClearPanel();

    InfoAnswers answers;
    QueryChannels(link, status);
    // QueryChannels zeroes the count before it asks, so silence cannot pass for an earlier
    // logger's count.
    answers.connected = status.ChannelCount >= 1;
    if (!answers.connected) {
        logger.messages.Info(QStringLiteral("Není spojení s VKM"));
    } else {
        const int channels = status.ChannelCount;
        panel.ShowLine(0, ChannelCountLine(channels));
        pump.LetWindowRepaint();
        const auto stored = StoredCountAnswer(link);
        // The channel count is at least 1 in this branch, so the division is defined; 240 stored
        // with 8 channels show as 30.
        panel.ShowLine(1, ReadingCountLine(stored.value / channels));
        if (!stored.whole) answers.faults += CutAnswer(QStringLiteral("počet odměrů"));
        pump.LetWindowRepaint();
        const auto interval = IntervalAnswer(link, status);
        panel.ShowLine(2, IntervalLine(interval.value));
        // A cut answer has the value 0 too, so this is asked before the value is taken for an
        // unknown code.
        if (!interval.whole)
            answers.faults += CutAnswer(QStringLiteral("interval měření"));
        else if (interval.value == 0)
            answers.faults += UnknownIntervalText();
        pump.LetWindowRepaint();
        const auto battery = BatteryCountAnswer(link);
        panel.ShowLine(3, BatteryLine(battery.value));
        if (!battery.whole) answers.faults += CutAnswer(QStringLiteral("napětí baterie"));
    }
    pump.LetWindowRepaint();
    return answers;
}

}  // namespace vkm
