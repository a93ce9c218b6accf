#pragma once
// The window "Historie": the sites of the history, the downloads of the chosen one, its
// whole series in the plot "Graf" uses (converted with each download's constants, broken
// at gaps) and the export of a range of days as a DBF table or a CSV file.
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "core/Messages.h"
#include "history/HistoryStore.h"
#include "plot/PlotView.h"

namespace vkm {

class HistoryForm : public QWidget {
    Q_OBJECT

  public:
    HistoryForm(HistoryStore& history, Messages& messages, QWidget* parent = nullptr);

    // Fills the site list anew and shows the window in front.
    void ShowSites();
    // Fills the site list anew, the chosen site staying chosen while it is there.
    void Refresh();
    // Shows the history `history` from now on, the chosen site staying chosen where it is.
    void UseHistory(HistoryStore& history);
    // Shows the downloads and the series of the site `objekt`.
    void ShowSite(const QString& objekt);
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

  private:
    void ShowDownloads(const std::vector<DownloadSummary>& downloads);
    void ShowNoSite();
    QString ChosenSite() const;

    HistoryStore* history_;
    Messages& messages_;
};

}  // namespace vkm
