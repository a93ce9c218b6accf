#include "app/MainFormStatusPanel.h"

#include <array>

#include "app/MainForm.h"

namespace vkm {
namespace {

// Labels size themselves to their text.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

}  // namespace

void MainFormStatusPanel::ClearPanel() {
    for (QLabel* label : {form_.Label2, form_.Label3, form_.Label4, form_.Label5, form_.Label1}) {
        SetLabelText(label, {});
    }
}

void MainFormStatusPanel::ShowLine(int line, const QString& text) {
    const std::array panelLines = {form_.Label2, form_.Label3, form_.Label4, form_.Label5};
    SetLabelText(panelLines.at(std::size_t(line)), text);
}

}  // namespace vkm
