// The main window's "Historie": the history of the sites in its own window.
#include "app/MainForm.h"
#include "app/Program.h"
#include "history/HistoryForm.h"

namespace vkm {

void TForm1::Historie1Click() {
    HistoryStore* history = program_.history.Store();
    if (!history) return;
    if (!historyWindow_) historyWindow_ = new HistoryForm(*history, program_.messages, this);
    historyWindow_->ShowSites();
}

}  // namespace vkm
