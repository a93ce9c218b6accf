#include "link/ShowInfo.h"

#include "app/Program.h"
#include "link/LinkBusy.h"
#include "link/StatusQueries.h"

namespace vkm {

QString ChannelCountLine(int channelCount) {
    return QStringLiteral(" Počet kanálů     : ") + QString::number(channelCount);
}

QString ReadingCountLine(int readingCount) {
    return QStringLiteral(" Počet odměrů     : ") + QString::number(readingCount);
}

QString IntervalLine(const QString& intervalText) {
    return QStringLiteral(" Interval měření  : ") + intervalText;
}

QString BatteryLine(double volts) {
    // Always a point as decimal separator: QString::number ignores the locale.
    return QStringLiteral(" Napětí baterie   : ") + QString::number(volts, 'f', 2) +
           QStringLiteral(" V");
}

void ShowInfo(Program& program, StatusPanel& panel, EventPump& pump) {
    SerialLink& link = program.link;
    LoggerStatus& status = program.status;
    const LinkBusy busy(link);

    link.CloseLink();
    link.OpenLink(program.settings.PortName);
    panel.ClearPanel();

    QueryChannels(link, status);
    if (status.ChannelCount < 1) {
        program.messages.Info(QStringLiteral("Není spojení s VKM"));
    } else {
        const int channels = status.ChannelCount;
        panel.ShowLine(0, ChannelCountLine(channels));
        pump.LetWindowRepaint();
        panel.ShowLine(1, ReadingCountLine(QueryStoredCount(link) / channels));
        pump.LetWindowRepaint();
        panel.ShowLine(2, IntervalLine(QueryInterval(link, status)));
        pump.LetWindowRepaint();
        panel.ShowLine(3, BatteryLine(QueryBattery(link)));
    }
    pump.LetWindowRepaint();
}

}  // namespace vkm
