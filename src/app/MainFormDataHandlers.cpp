// The main window's handlers for download, site choice, export, the archive folder and the
// site register's window: each hands the window to the data routine that does the work.
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "app/MainForm.h"
#include "app/MainFormDataView.h"
#include "app/MainFormStatusPanel.h"
#include "app/Program.h"
#include "data/Download.h"
#include "data/OpenSavedReadings.h"
#include "data/SaveReadings.h"
#include "data/SiteList.h"
#include "ui/ModelessWindow.h"

namespace vkm {

void TForm1::PrenosButonClick() {
    MainFormDataView view(*this);
    const bool done = DownloadReadings(program_.data, view, pump_,
                                       DownloadCommand::StoredReadings) == DownloadResult::Done;
    program_.history.Keep(program_.download.Shared());
    if (done) OfferSites(program_.data, view);
    RedrawPlot();
}

void TForm1::FullMem1Click() {
    MainFormDataView view(*this);
    const bool done = DownloadReadings(program_.data, view, pump_, DownloadCommand::FullMemory) ==
                      DownloadResult::Done;
    program_.history.Keep(program_.download.Shared());
    if (done) OfferSites(program_.data, view);
    RedrawPlot();
}

void TForm1::ListBox1Click() {
    MainFormDataView view(*this);
    ChooseSite(program_.data, view);
    RedrawPlot();
}

void TForm1::UloBtnClick() {
    MainFormDataView view(*this);
    const int site = view.SelectedSite();
    SaveReadings(program_.data, view, SaveDialog1);
    // A finished save locks "Ulož" until the next download.
    if (!UloBtn->isEnabled()) LinkToSite(site);
}

void TForm1::OtevritODB1Click() {
    MainFormDataView view(*this);
    MainFormStatusPanel panel(*this);
    OpenSavedReadings(program_.data, view, panel);
    program_.history.Keep(program_.download.Shared());
    RedrawPlot();
}

void TForm1::VKMDBFClick() {
    ShowModeless(Form2);
}

// Made first if no download has been kept yet, so that there is something to show.
void TForm1::SlozkaArchivu1Click() {
    const QString folder = program_.archive.Folder;
    if (!QDir().mkpath(folder) || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        program_.messages.Info(QStringLiteral("Složku archivu %1 nelze ukázat.")
                                   .arg(QDir::toNativeSeparators(folder)));
    }
}

}  // namespace vkm
