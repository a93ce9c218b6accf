// The main window's "Info", its status panel and the port window.
#include "app/MainForm.h"
#include "app/MainFormStatusPanel.h"
#include "app/Program.h"
#include "link/ShowInfo.h"
#include "ui/ModelessWindow.h"

namespace vkm {

void TForm1::ActivateForm() {
    // "Info" empties the panel before it fills it: a return reported while an exchange
    // lets the window repaint came with the click that started it.
    if (!program_.link.IsBusy()) MainFormStatusPanel(*this).ClearPanel();
}

void TForm1::Button1Click() {
    MainFormStatusPanel panel(*this);
    ShowInfo(program_.logger, panel, pump_);
}

void TForm1::Port1Click() {
    ShowModeless(Form3);
}

}  // namespace vkm
