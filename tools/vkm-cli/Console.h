#pragma once
// The program's boxes, gauge and status panel on a terminal: messages and the progress
// bar go to standard error, status lines to standard output.
#include <QTextStream>

#include "core/EventPump.h"
#include "core/Messages.h"
#include "data/DataView.h"
#include "link/ShowInfo.h"

namespace vkm::cli {

class Console : public Messages, public NoDataView, public StatusPanel, public EventPump {
  public:
    Console(QTextStream& out, QTextStream& err, bool drawProgress);

    // Messages: every box is a line on standard error; nothing is asked.
    void Info(const QString& text) override { Say(text); }
    bool Confirm(const QString& text) override;
    QString AskSaveFile(const SaveFileRequest&) override { return {}; }
    void Error(const QString& text) override { Say(text); }
    void Warning(const QString& text) override { Say(text); }
    void Say(const QString& text);
    // A file's bytes, unchanged, to standard output; false after saying why not.
    bool WriteOut(const QByteArray& bytes);

    // DataView: the gauge is a progress bar; there are no controls.
    void ShowGauge(int maximum) override;
    void SetGaugeProgress(int value) override;
    void HideGauge() override;

    // StatusPanel: each line as it comes.
    void ClearPanel() override {}
    void ShowLine(int line, const QString& text) override;

    // EventPump: a terminal has no window to repaint; Ctrl-C asks to stop.
    void LetWindowRepaint() override {}
    bool StopRequested() const override;

  private:
    void EndProgressLine();

    QTextStream& out_;
    QTextStream& err_;
    bool drawProgress_;
    int maximum_ = 0;
    int drawnPercent_ = -1;  // -1: no progress line open
};

}  // namespace vkm::cli
