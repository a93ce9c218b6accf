// The main window's history: the window "Historie", the assignment of the loaded data to
// the chosen site, and where the history lives.
#include <QStatusBar>
#include <memory>

#include "app/MainForm.h"
#include "app/MainFormDataView.h"
#include "app/Program.h"
#include "data/DownloadRecords.h"
#include "data/LoadedData.h"
#include "data/SiteRegister.h"
#include "history/HistoryForm.h"
#include "history/HistorySettingsForm.h"
#include "history/HistoryTarget.h"

namespace vkm {
namespace {

// Long enough to read; then the status line shows what data are loaded again.
constexpr int kStatusMessageMs = 10000;

const QString kOpeningHistory = QStringLiteral("Historie: načítám přehled lokalit…");

const QString kAssignmentHint = QStringLiteral(
    "Přiřadí načtená data v historii k lokalitě vybrané v seznamu, bez uložení "
    "souboru");

}  // namespace

void TForm1::Historie1Click() {
    // The user asks for the history now: one that could not be opened is tried again, and
    // says why when it still cannot be.
    if (program_.history.Failed()) SwitchHistoryTo(program_.history.Location);
    if (!historyWindow_) {
        const QString registerPath = SiteRegisterPath(program_.settings.ProgramDir);
        historyWindow_ = new HistoryForm(
            program_.history, program_.messages,
            [registerPath] { return LoadSites(registerPath).value_or(std::vector<SiteRow>{}); },
            this);
        connect(historyWindow_, &HistoryForm::WaitingForSites, this,
                [this] { statusBar()->showMessage(kOpeningHistory); });
        connect(historyWindow_, &HistoryForm::SitesRead, this, [this] {
            if (statusBar()->currentMessage() == kOpeningHistory) statusBar()->clearMessage();
        });
    }
    historyWindow_->ShowSites();
}

void TForm1::PriraditKLokalite1Click() {
    const QString blocker = SiteAssignmentBlocker();
    if (!blocker.isEmpty()) {
        program_.messages.Info(blocker);
        return;
    }
    LinkToSite(MainFormDataView(*this).SelectedSite());
}

void TForm1::NastaveniHistorie1Click() {
    HistorySettingsForm dialog(program_.history, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString error = WriteHistoryLocation(program_.settings.ProgramDir, dialog.Location());
    if (!error.isEmpty()) {
        program_.messages.Error(error);
        return;
    }
    SwitchHistoryTo(dialog.Location());
}

// Also for the same location: a history that could not be opened is tried again.
void TForm1::SwitchHistoryTo(const QString& location) {
    program_.history.SwitchTo(location);
    // The data loaded now belong to the new history too.
    program_.history.Keep(program_.download.Shared());
    if (historyWindow_ && historyWindow_->isVisible()) historyWindow_->Refresh();
}

QString TForm1::SiteAssignmentBlocker() {
    if (RecordCount(program_.download.Value()) < 1)
        return QStringLiteral("Nejsou načtena žádná data: stáhněte je nebo otevřete soubor ODB.");
    // While they are being stored, linking them waits for the store.
    if (!program_.history.HoldsLoadedDownload() && !program_.history.Storing())
        return QStringLiteral("Načtená data nejsou v historii.");
    if (program_.history.Linking())
        return QStringLiteral("Načtená data se právě přiřazují k lokalitě.");
    if (MainFormDataView(*this).SelectedSite() < 0)
        return QStringLiteral("Vyberte lokalitu v seznamu.");
    if (!program_.conversion.Usable(program_.download.Value().DataChannelCount))
        return QStringLiteral("Konstanty vybrané lokality nelze použít: zesílení je 0.");
    return {};
}

void TForm1::ShowWhetherSiteAssignable() {
    const QString blocker = SiteAssignmentBlocker();
    PriraditKLokalite1->setEnabled(blocker.isEmpty());
    PriraditKLokalite1->setToolTip(blocker.isEmpty() ? kAssignmentHint : blocker);
}

void TForm1::LinkToSite(int site) {
    // What comes of it is news of the history.
    program_.history.LinkChosenSite(program_.data, site);
}

void TForm1::ShowHistoryNews(const HistoryNews& news) {
    if (news.working) {
        statusBar()->showMessage(news.status);
    } else {
        statusBar()->showMessage(news.status, kStatusMessageMs);
    }
    const DownloadStore& loaded = program_.download.Value();
    if (news.exactReference.isValid() && news.exactReference != loaded.RefInstant) {
        auto exact = std::make_shared<DownloadStore>(loaded);
        exact->RefInstant = news.exactReference;
        program_.download.Refine(std::move(exact));
        MainFormDataView(*this).ShowLoadedData(
            LoadedDataText(program_.download.Value()) +
            QStringLiteral("\nčas nejnovějšího odměru je přesně podle historie"));
        RedrawPlot();
    }
    if (news.changed && historyWindow_ && historyWindow_->isVisible()) historyWindow_->Refresh();
}

}  // namespace vkm
