#pragma once
// The main window's four status lines (Label2 ... Label5) as "Info" and the logger's
// commands see them.
#include "link/ShowInfo.h"

namespace vkm {

class TForm1;

class MainFormStatusPanel : public StatusPanel {
  public:
    explicit MainFormStatusPanel(TForm1& form) : form_(form) {}

    // Also empties Label1, the readout's caption.
    void ClearPanel() override;
    void ShowLine(int line, const QString& text) override;

  private:
    TForm1& form_;
};

}  // namespace vkm
