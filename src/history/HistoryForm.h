#pragma once
// The window "Historie": the sites of the history, the downloads of the chosen one, its
// whole series in the plot "Graf" uses (converted with each download's constants, broken
// at gaps) and the export of a range of days as a DBF table or a CSV file. Downloads linked
// to no site are listed apart and can be linked to a site of the register from there. The
// window reads through the keeper's worker: it stays in use while the database answers and
// says what it waits for; an answer to a question since replaced by another is dropped.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/Messages.h"
#include "data/SiteRegister.h"
#include "history/HistoryKeeper.h"
#include "plot/PlotView.h"

namespace vkm {

class HistoryForm : public QWidget {
    Q_OBJECT

  public:
    // `registerSites` gives the register's sites to link downloads to; without it none are
    // offered.
    using RegisterSites = std::function<std::vector<SiteRow>()>;
    HistoryForm(HistoryKeeper& history, Messages& messages, RegisterSites registerSites = {},
                QWidget* parent = nullptr);

    // Fills the site list anew and then shows the window in front; a history that cannot be
    // opened leaves it hidden (the keeper says why).
    void ShowSites();
    // Fills the site list anew, the chosen site staying chosen while it is there.
    void Refresh();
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

  signals:
    // The site list is still being read a moment after it was asked for: worth saying so
    // (a quick answer leaves the status line alone).
    void WaitingForSites();
    // The site list was read (or could not be): whoever waits for the window stops waiting.
    void SitesRead();

  private:
    struct SiteOverview;
    struct SiteDetail;
    void ShowSiteList(const HistoryAnswer<SiteOverview>& read);
    void ShowSiteDetail(const SiteDetail& detail);
    void ShowUnlinkedDownloads(const std::vector<DownloadSummary>& unlinked);
    void ShowDownloads(const std::vector<DownloadSummary>& downloads);
    void ShowNoSite();
    void ShowLinking(bool shown);
    // The right side waits for `what`; an answer given for what it showed before is dropped.
    int AwaitView(const QString& what);
    // Whether `answer` holds what was asked; if not, tells `failure` and the reason, unless
    // the history cannot be opened at all (the keeper tells that).
    template <typename T>
    bool Answered(const HistoryAnswer<T>& answer, const QString& failure);
    QString ChosenSite() const;

    HistoryKeeper& history_;
    Messages& messages_;
    RegisterSites registerSites_;
    std::vector<SiteRow> sites_;  // offered in LinkSiteBox
    std::vector<DownloadSummary> unlinked_;
    // The latest question of the site list and of the right side; older answers are dropped.
    int listAsked_ = 0;
    int viewAsked_ = 0;
    // The window is shown once the site list has been read.
    bool showWhenRead_ = false;
    QTimer* sitesWait_ = nullptr;
};

}  // namespace vkm
