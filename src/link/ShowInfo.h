#pragma once
// "Info": re-opens the link and fills the four lines of the status panel.
#include <QString>
#include <QStringList>

#include "core/EventPump.h"
#include "link/LoggerSession.h"

namespace vkm {

// The status panel as ShowInfo sees it; the main window implements it.
class StatusPanel {
  public:
    virtual ~StatusPanel() = default;
    virtual void ClearPanel() = 0;                             // empties all panel labels
    virtual void ShowLine(int line, const QString& text) = 0;  // line 0-3: channels ... battery
};

// What "Info" learned of the answers: whether the logger answered at all ("Není spojení
// s VKM" is shown then) and, one line each, the answers cut short or not understood.
struct InfoAnswers {
    bool connected = false;
    QStringList faults;
    bool Whole() const { return connected && faults.isEmpty(); }
};

// Holds the link for the whole exchange; the window repaints after every line.
InfoAnswers ShowInfo(const LoggerSession& logger, StatusPanel& panel, EventPump& pump);

// The panel lines, each a fixed 20-character prefix and the value.
QString ChannelCountLine(int channelCount);
QString ReadingCountLine(int readingCount);
QString IntervalLine(int intervalSeconds);  // empty after the prefix for an unknown one
// The battery line from the raw count: its voltage (count × 2.89 mV) in hundredths, an
// exact half rounded up.
QString BatteryLine(int batteryCount);

}  // namespace vkm
