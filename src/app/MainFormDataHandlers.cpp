// The main window's handlers for download, site choice and export: each hands the
// window to the data routine that does the work.
#include "app/MainForm.h"
#include "app/MainFormDataView.h"
#include "app/MainFormStatusPanel.h"
#include "app/Program.h"
#include "data/Download.h"
#include "data/OpenSavedReadings.h"
#include "data/SaveReadings.h"
#include "data/SiteList.h"

namespace vkm {

void TForm1::PrenosButonClick() {
    MainFormDataView view(*this);
    const bool done = DownloadReadings(program_.data, view, pump_, DownloadCommand::StoredReadings);
    program_.history.Keep(program_.store);
    if (done) OfferSites(program_.data, view);
}

void TForm1::FullMem1Click() {
    MainFormDataView view(*this);
    const bool done = DownloadReadings(program_.data, view, pump_, DownloadCommand::FullMemory);
    program_.history.Keep(program_.store);
    if (done) OfferSites(program_.data, view);
}

void TForm1::ListBox1Click() {
    MainFormDataView view(*this);
    ChooseSite(program_.data, view);
}

void TForm1::UloBtnClick() {
    MainFormDataView view(*this);
    const int site = view.SelectedSite();
    SaveReadings(program_.data, view, SaveDialog1);
    // A finished save locks "Ulož" until the next download.
    if (!UloBtn->isEnabled()) program_.history.LinkChosenSite(program_.data, site);
}

void TForm1::OtevritODB1Click() {
    MainFormDataView view(*this);
    MainFormStatusPanel panel(*this);
    OpenSavedReadings(program_.data, view, panel);
    program_.history.Keep(program_.store);
}

}  // namespace vkm
