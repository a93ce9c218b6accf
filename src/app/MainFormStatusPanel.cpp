/*
 * Puts status texts straight into the form's labels and keeps no copy of them.
 */
#include "app/MainFormStatusPanel.h"

#include <array>

#include "app/MainForm.h"
#include "app/MainFormControls.h"

namespace vkm {

void MainFormStatusPanel::ClearPanel() {
    for (QLabel* label : {form_.Label2, form_.Label3, form_.Label4, form_.Label5, form_.Label1}) {
        SetLabelText(label, {});
    }
}

void MainFormStatusPanel::ShowLine(int line, const QString& text) {
    // Lines count from 0, so 0 is Label2 and 3 is Label5; at() throws for anything else.
    const std::array panelLines = {form_.Label2, form_.Label3, form_.Label4, form_.Label5};
    SetLabelText(panelLines.at(std::size_t(line)), text);
}

}  // namespace vkm
