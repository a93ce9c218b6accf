// The main window's "Graf": the downloaded records, converted when a site with usable
// constants is chosen (as the DBF table would hold them), in the window "Graf".
#include "app/MainForm.h"
#include "app/MainFormDataView.h"
#include "app/Program.h"
#include "data/DownloadRecords.h"
#include "plot/PlotForm.h"

namespace vkm {

void TForm1::Graf1Click() {
    const DownloadStore& store = program_.store;
    if (RecordCount(store) == 0) {
        program_.messages.Info(QStringLiteral("Nejsou data k zobrazení."));
        return;
    }
    const Conversion& conversion = program_.conversion;
    const bool siteChosen =
        MainFormDataView(*this).SelectedSite() >= 0 && conversion.Usable(store.DataChannelCount);
    if (!plotWindow_) plotWindow_ = new PlotForm(program_.messages, this);
    plotWindow_->ShowSeries(BuildPlotSeries(store, siteChosen ? &conversion : nullptr));
}

}  // namespace vkm
