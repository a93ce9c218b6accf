#pragma once
// The status panel as "Info" fills it: four lines, cleared first.
#include <QStringList>

#include "link/ShowInfo.h"

namespace vkm::test {

class RecordingPanel : public StatusPanel {
  public:
    void ClearPanel() override {
        lines = QStringList(4);
        ++clears;
    }
    void ShowLine(int line, const QString& text) override { lines[line] = text; }

    QStringList lines = QStringList(4);
    int clears = 0;
};

}  // namespace vkm::test
