// The main window's handlers for download, site choice and export: each hands the
// window to the data routine that does the work.
#include "app/MainForm.h"
#include "data/Download.h"
#include "data/MainFormDataView.h"
#include "data/OpenSavedReadings.h"
#include "data/SaveReadings.h"
#include "data/SiteList.h"

namespace vkm {

void TForm1::PrenosButonClick() {
    MainFormDataView view(*this);
    if (DownloadReadings(program_, view, pump_, DownloadCommand::StoredReadings))
        OfferSites(program_, view);
}

void TForm1::FullMem1Click() {
    MainFormDataView view(*this);
    if (DownloadReadings(program_, view, pump_, DownloadCommand::FullMemory))
        OfferSites(program_, view);
}

void TForm1::ListBox1Click() {
    MainFormDataView view(*this);
    ChooseSite(program_, view);
}

void TForm1::UloBtnClick() {
    MainFormDataView view(*this);
    SaveReadings(program_, view, SaveDialog1);
}

void TForm1::OtevritODB1Click() {
    MainFormDataView view(*this);
    OpenSavedReadings(program_, view, *this);
}

}  // namespace vkm
