// The main window's "Graf": the downloaded records, converted when a site with usable
// constants is chosen (as the DBF table would hold them), in the window "Graf", which
// follows the data and the site choice while it is open.
#include "app/MainForm.h"
#include "app/MainFormDataView.h"
#include "app/Program.h"
#include "data/DownloadRecords.h"
#include "plot/PlotForm.h"

namespace vkm {

void TForm1::Graf1Click() {
    const DownloadStore& download = program_.download.Value();
    if (RecordCount(download) == 0) {
        program_.messages.Info(QStringLiteral("Nejsou data k zobrazení."));
        return;
    }
    if (const QString fault = StampFault(download); !fault.isEmpty()) {
        program_.messages.Info(QStringLiteral("Graf nelze zobrazit: %1.").arg(fault));
        return;
    }
    if (!plotWindow_) {
        plotWindow_ = new PlotForm(program_.messages, this);
        plotWindow_->PlaceBeside(*this);
    }
    plotWindow_->ShowSeries(CurrentPlotSeries());
}

void TForm1::RedrawPlot() {
    if (!plotWindow_ || !plotWindow_->isVisible()) return;
    const DownloadStore& download = program_.download.Value();
    if (RecordCount(download) == 0 || !StampFault(download).isEmpty()) {
        plotWindow_->close();
        return;
    }
    plotWindow_->SetSeries(CurrentPlotSeries());
}

PlotSeries TForm1::CurrentPlotSeries() {
    const DownloadStore& store = program_.download.Value();
    const Conversion& conversion = program_.conversion;
    const bool siteChosen =
        MainFormDataView(*this).SelectedSite() >= 0 && conversion.Usable(store.DataChannelCount);
    return BuildPlotSeries(store, siteChosen ? &conversion : nullptr);
}

}  // namespace vkm
