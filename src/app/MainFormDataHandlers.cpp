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
    if (DownloadReadings(program_.data, view, pump_, DownloadCommand::StoredReadings))
        OfferSites(program_.data, view);
}

void TForm1::FullMem1Click() {
    MainFormDataView view(*this);
    if (DownloadReadings(program_.data, view, pump_, DownloadCommand::FullMemory))
        OfferSites(program_.data, view);
}

void TForm1::ListBox1Click() {
    MainFormDataView view(*this);
    ChooseSite(program_.data, view);
}

void TForm1::UloBtnClick() {
    MainFormDataView view(*this);
    SaveReadings(program_.data, view, SaveDialog1);
}

void TForm1::OtevritODB1Click() {
    MainFormDataView view(*this);
    MainFormStatusPanel panel(*this);
    OpenSavedReadings(program_.data, view, panel);
}

}  // namespace vkm
