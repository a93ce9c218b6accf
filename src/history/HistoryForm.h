#pragma once
// The window "Historie": the sites of the history, the downloads of the chosen one, its
// whole series in the plot "Graf" uses (converted with each download's constants, broken
// at gaps) and the export of a range of days as a DBF table or a CSV file. Downloads linked
// to no site are listed apart and can be linked to a site of the register from there.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/Messages.h"
#include "data/SiteRegister.h"
#include "history/HistoryStore.h"
#include "plot/PlotView.h"

namespace vkm {

class HistoryForm : public QWidget {
    Q_OBJECT

  public:
    // `registerSites` gives the register's sites to link downloads to; without it none are
    // offered.
    using RegisterSites = std::function<std::vector<SiteRow>()>;
    HistoryForm(HistoryStore& history, Messages& messages, RegisterSites registerSites = {},
                QWidget* parent = nullptr);

    // Fills the site list anew and shows the window in front.
    void ShowSites();
    // Fills the site list anew, the chosen site staying chosen while it is there.
    void Refresh();
    // Shows the history `history` from now on, the chosen site staying chosen where it is.
    void UseHistory(HistoryStore& history);
    // Shows the downloads and the series of the site `objekt`.
    void ShowSite(const QString& objekt);
    // Shows the downloads linked to no site, with the register's sites to link them to.
    void ShowUnlinked();
    // Links the download chosen among those linked to no site to the site chosen for it.
    void LinkChosenDownload();
    // Asks for a file and writes the chosen site's records between the two dates.
    void ExportRange();

    QListWidget* SiteList = nullptr;
    QTableWidget* DownloadTable = nullptr;
    PlotView* Plot = nullptr;
    QLabel* SummaryLabel = nullptr;
    QLabel* PointerLabel = nullptr;
    QDateEdit* FromEdit = nullptr;
    QDateEdit* ToEdit = nullptr;
    QPushButton* ExportButton = nullptr;
    QComboBox* LinkSiteBox = nullptr;
    QPushButton* LinkButton = nullptr;

  private:
    void ShowDownloads(const std::vector<DownloadSummary>& downloads);
    void ShowNoSite();
    void ShowLinking(bool shown);
    QString ChosenSite() const;

    HistoryStore* history_;
    Messages& messages_;
    RegisterSites registerSites_;
    std::vector<SiteRow> sites_;  // offered in LinkSiteBox
    std::vector<DownloadSummary> unlinked_;
};

}  // namespace vkm
