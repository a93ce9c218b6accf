/*
 * Shows the stored history in a window: the sites on the left, and on the right the chosen site's
 * downloads, plot and export, or the downloads linked to no site with the means to link one. Work
 * on the store goes through history_.Ask as a pair of lambdas, one that reads or changes the store
 * and one that puts the answer on the form. Refresh fills the list, and choosing an entry there
 * leads to ShowSite or ShowUnlinked. An answer can come after a newer request, so listAsked_ and
 * viewAsked_ number the requests and a late answer is dropped.
 */
#include "history/HistoryForm.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <algorithm>
#include <limits>
#include <utility>

#include "data/DataView.h"
#include "data/SiteList.h"
#include "history/HistoryExport.h"
#include "history/SeriesPlot.h"

namespace vkm {
namespace {

QString LoggerText(const DownloadSummary& download) {
    if (download.source == u"file") return QStringLiteral("soubor %1").arg(download.archiveName);
    return QStringLiteral("VKM %1").arg(download.loggerType);
}

int Gaps(const SiteSeries& series) {
    return static_cast<int>(std::count_if(series.points.begin(), series.points.end(),
                                          [](const SeriesPoint& p) { return p.gapBefore; }));
}

// The date on the local clock, as LocalDaysRange reads it back: at UTC+1 an instant of 23:30 UTC
// on 31 December gives 1 January. With a UTC date here the range offered for export could miss
// records at its ends.
QDate LocalDate(qint64 atUtc) {
    return QDateTime::fromSecsSinceEpoch(atUtc).date();
}

// A local file answers well within it, a server at a distance may not.
constexpr int kSitesWaitToldAfterMs = 300;

// Marks the list's entry of the downloads linked to no site.
constexpr int kUnlinkedRole = Qt::UserRole + 1;

}  // namespace

// What the site list shows: the sites, and the downloads of none when they could be read.
struct HistoryForm::SiteOverview {
    std::vector<SiteSummary> sites;
    // Without a value the read failed, while an empty vector means there are none; the list leaves
    // the entry out in both cases.
    std::optional<std::vector<DownloadSummary>> unlinked;
};

// What the right side shows of a site.
struct HistoryForm::SiteDetail {
    std::vector<DownloadSummary> downloads;
    SiteSeries series;
};

// Builds the widgets and connects them, but reads nothing: the list stays empty until ShowSites or
// Refresh is called. Qt::Window makes the form a window of its own even when it has a parent.
HistoryForm::HistoryForm(HistoryKeeper& history, Messages& messages, RegisterSites registerSites,
                         QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      messages_(messages),
      registerSites_(std::move(registerSites)) {
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("Historie"));
    resize(1000, 680);

    SiteList = new QListWidget(this);
    DownloadTable = new QTableWidget(0, 4, this);
    DownloadTable->setHorizontalHeaderLabels({QStringLiteral("Staženo"), QStringLiteral("Záznamů"),
                                              QStringLiteral("Záznamník"),
                                              QStringLiteral("Úplné")});
    DownloadTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DownloadTable->horizontalHeader()->setStretchLastSection(true);
    DownloadTable->verticalHeader()->hide();
    Plot = new PlotView(this);
    SummaryLabel = new QLabel(this);
    PointerLabel = new QLabel(this);
    FromEdit = new QDateEdit(this);
    ToEdit = new QDateEdit(this);
    for (QDateEdit* edit : {FromEdit, ToEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("d. M. yyyy"));
    }
    ExportButton = new QPushButton(QStringLiteral("Export…"), this);
    ExportButton->setToolTip(QStringLiteral("Uloží záznamy období jako DBF nebo CSV"));
    ExportButton->setEnabled(false);
    LinkSiteBox = new QComboBox(this);
    LinkButton = new QPushButton(QStringLiteral("Přiřadit k lokalitě"), this);
    LinkButton->setToolTip(QStringLiteral("Přiřadí vybrané stažení k lokalitě vybrané vedle"));

    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(SummaryLabel, 1);
    exportRow->addWidget(new QLabel(QStringLiteral("Od"), this));
    exportRow->addWidget(FromEdit);
    exportRow->addWidget(new QLabel(QStringLiteral("Do"), this));
    exportRow->addWidget(ToEdit);
    exportRow->addWidget(ExportButton);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(DownloadTable, 1);
    auto* linkRow = new QHBoxLayout;
    linkRow->addStretch(1);
    linkRow->addWidget(LinkSiteBox);
    linkRow->addWidget(LinkButton);
    rightLayout->addLayout(linkRow);
    rightLayout->addWidget(Plot, 3);
    rightLayout->addWidget(PointerLabel);
    rightLayout->addLayout(exportRow);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(SiteList);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    // The signal also comes with a null item when the list loses its current entry, and that is
    // ignored here; ShowSiteList calls ShowNoSite itself when no entry is chosen after filling.
    connect(SiteList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && item->data(kUnlinkedRole).toBool()) {
            ShowUnlinked();
        } else if (item) {
            ShowSite(item->data(Qt::UserRole).toString());
        }
    });
    connect(ExportButton, &QPushButton::clicked, this, &HistoryForm::ExportRange);
    connect(LinkButton, &QPushButton::clicked, this, &HistoryForm::LinkChosenDownload);
    ShowLinking(false);
    connect(Plot, &PlotView::PointerText, PointerLabel, &QLabel::setText);
    sitesWait_ = new QTimer(this);
    sitesWait_->setSingleShot(true);
    sitesWait_->setInterval(kSitesWaitToldAfterMs);
    connect(sitesWait_, &QTimer::timeout, this, &HistoryForm::WaitingForSites);
}

// Tells whether the answer has a value to show. A history that opened but failed to answer is
// reported as `failure` followed by the error; one that did not open gives false without a message
// from here. Callers may use answer.value only after true.
template <typename T>
bool HistoryForm::Answered(const HistoryAnswer<T>& answer, const QString& failure) {
    if (answer.value) return true;
    if (answer.opened) messages_.Info(failure + answer.error);
    return false;
}

void HistoryForm::ShowSites() {
    // Only a wish: ShowSiteList shows the window once the answer is in. The flag outlasts a
    // request overtaken by another Refresh, so the newer answer still shows the window.
    showWhenRead_ = true;
    Refresh();
}

void HistoryForm::Refresh() {
    // The lambda keeps its own number. With requests 4 and 5 under way listAsked_ is 5, so the
    // answer to 4 is dropped and cannot put an older list over a newer one.
    const int asked = ++listAsked_;
    // Starting a running timer begins its interval again. A dropped answer does not stop it; the
    // one that reaches ShowSiteList does.
    sitesWait_->start();
    history_.Ask(
        this,
        [](HistoryStore& history) -> std::optional<SiteOverview> {
            // Failing to read the sites fails the whole answer, while failing to read the unlinked
            // downloads only leaves their entry out.
            auto sites = history.Sites();
            if (!sites) return std::nullopt;
            return SiteOverview{std::move(*sites), history.Downloads({})};
        },
        [this, asked](const HistoryAnswer<SiteOverview>& read) {
            if (asked == listAsked_) ShowSiteList(read);
        });
}

void HistoryForm::ShowSiteList(const HistoryAnswer<SiteOverview>& read) {
    sitesWait_->stop();
    // Read and cleared before the early return below, so a history that does not open uses up the
    // request, and a later plain Refresh does not bring the window up.
    const bool show = std::exchange(showWhenRead_, false);
    if (!read.opened) {
        hide();
        emit SitesRead();
        return;
    }
    // The choice has to be noted before clear(), which deletes the items. The unlinked entry needs
    // a flag of its own, as ChosenSite gives an empty name for it.
    const QListWidgetItem* current = SiteList->currentItem();
    const bool unlinkedChosen = current && current->data(kUnlinkedRole).toBool();
    const QString chosen = ChosenSite();
    SiteList->clear();
    Answered(read, QStringLiteral("Historii nelze přečíst: "));
    for (const SiteSummary& site : read.value ? read.value->sites : std::vector<SiteSummary>{}) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2 stažení, %3 záznamů)")
                                             .arg(site.objekt)
                                             .arg(site.downloads)
                                             .arg(site.records),
                                         SiteList);
        // The name must be in place before setCurrentItem, whose signal makes the handler read it
        // and call ShowSite. That is also how a refresh reloads the right side for the site chosen
        // before.
        item->setData(Qt::UserRole, site.objekt);
        if (site.objekt == chosen) SiteList->setCurrentItem(item);
    }
    if (read.value && read.value->unlinked && !read.value->unlinked->empty()) {
        auto* item = new QListWidgetItem(
            QStringLiteral("Nepřiřazená stažení (%1)").arg(read.value->unlinked->size()), SiteList);
        // Set before the entry can become current, since the handler tells it from a site by this
        // role alone.
        item->setData(kUnlinkedRole, true);
        if (unlinkedChosen) SiteList->setCurrentItem(item);
    }
    // Reached with no choice before, or when the chosen entry is no longer listed, as after the
    // last unlinked download was linked.
    if (!SiteList->currentItem()) ShowNoSite();
    if (show) {
        this->show();
        raise();
        activateWindow();
    }
    emit SitesRead();
}

// Puts the right side into its waiting state and gives the new request's number. Raising
// viewAsked_ makes earlier requests stale, so their answers no longer touch the form; linking and
// export stay off until an answer turns them on.
int HistoryForm::AwaitView(const QString& what) {
    ShowLinking(false);
    ExportButton->setEnabled(false);
    SummaryLabel->setText(what);
    return ++viewAsked_;
}

void HistoryForm::ShowUnlinked() {
    const int asked = AwaitView(QStringLiteral("Historie: načítám nepřiřazená stažení…"));
    history_.Ask(
        this, [](HistoryStore& history) { return history.Downloads({}); },
        [this, asked](const HistoryAnswer<std::vector<DownloadSummary>>& read) {
            if (asked != viewAsked_) return;
            if (Answered(read, QStringLiteral("Historii nelze přečíst: "))) {
                ShowUnlinkedDownloads(*read.value);
            } else {
                SummaryLabel->clear();
            }
        });
}

void HistoryForm::ShowUnlinkedDownloads(const std::vector<DownloadSummary>& unlinked) {
    // Kept in the order of the table's rows, because LinkChosenDownload uses the current row as an
    // index into it. Sorting the table alone would link the wrong download.
    unlinked_ = unlinked;
    ShowDownloads(unlinked_);
    // Gives the link button a row to work on from the start.
    DownloadTable->selectRow(0);
    Plot->SetSeries({});
    PointerLabel->clear();
    ExportButton->setEnabled(false);
    // The register is asked anew each time, and the box is filled in the order of sites_, so its
    // index is an index into sites_. Without a register function or without sites there is nothing
    // to link to, and the linking row stays hidden.
    sites_ = registerSites_ ? registerSites_() : std::vector<SiteRow>{};
    LinkSiteBox->clear();
    for (const SiteRow& site : sites_) LinkSiteBox->addItem(SiteName(site));
    ShowLinking(!sites_.empty());
    SummaryLabel->setText(
        sites_.empty()
            ? QStringLiteral("Stažení nepřiřazená k žádné lokalitě; registr lokalit je prázdný.")
            : QStringLiteral(
                  "Stažení nepřiřazená k žádné lokalitě: vyberte stažení a lokalitu a klikněte "
                  "na \u201EPřiřadit k lokalitě\u201C."));
}

void HistoryForm::LinkChosenDownload() {
    const int row = DownloadTable->currentRow();
    const int site = LinkSiteBox->currentIndex();
    // currentRow and currentIndex give -1 when nothing is chosen, and the upper bounds guard the
    // two vectors; the click then does nothing.
    if (row < 0 || row >= static_cast<int>(unlinked_.size()) || site < 0 ||
        site >= static_cast<int>(sites_.size())) {
        return;
    }
    const DownloadSummary& download = unlinked_[static_cast<std::size_t>(row)];
    const QString objekt = SiteName(sites_[static_cast<std::size_t>(site)]);
    Conversion constants;
    // Checked before AwaitView, so a site without usable constants leaves the view and the choice
    // as they were and another site can be picked.
    if (!TakeSiteConstants(sites_[static_cast<std::size_t>(site)], download.channels, constants)) {
        messages_.Info(QStringLiteral("Lokalita %1 nemá použitelné konstanty.").arg(objekt));
        return;
    }
    AwaitView(QStringLiteral("Historie: přiřazuji stažení k lokalitě %1…").arg(objekt));
    history_.Ask(
        this,
        [id = download.id, channels = download.channels, objekt,
         constants](HistoryStore& history) -> std::optional<bool> {
            // A refusal becomes an answer without a value, which is what makes Answered report it;
            // a plain false would count as success.
            if (!history.LinkSite(id, objekt, constants, channels)) return std::nullopt;
            return true;
        },
        [this, objekt](const HistoryAnswer<bool>& linked) {
            Answered(
                linked,
                QStringLiteral("Stažená data se nepodařilo přiřadit k lokalitě %1: ").arg(objekt));
            // Done after a failure too: the reread list chooses its entry again, and that replaces
            // the waiting text set by AwaitView.
            Refresh();
        });
}

// Hiding the button also keeps LinkChosenDownload away from a site's table: unlinked_ still holds
// the last unlinked downloads then, and its rows would not match.
void HistoryForm::ShowLinking(bool shown) {
    LinkSiteBox->setVisible(shown);
    LinkButton->setVisible(shown);
}

void HistoryForm::ShowSite(const QString& objekt) {
    const int asked = AwaitView(QStringLiteral("Historie: načítám data lokality %1…").arg(objekt));
    history_.Ask(
        this,
        [objekt](HistoryStore& history) -> std::optional<SiteDetail> {
            auto downloads = history.Downloads(objekt);
            if (!downloads) return std::nullopt;
            // The widest bounds a qint64 has, so the series is read whole. If either read fails
            // there is no detail, and the form never shows downloads beside a missing series.
            auto series = history.Series(objekt, std::numeric_limits<qint64>::min(),
                                         std::numeric_limits<qint64>::max());
            if (!series) return std::nullopt;
            return SiteDetail{std::move(*downloads), std::move(*series)};
        },
        [this, asked, objekt](const HistoryAnswer<SiteDetail>& read) {
            // Another entry was chosen while this one was read, and the newer request looks after
            // the label and the buttons.
            if (asked != viewAsked_) return;
            if (Answered(read, QStringLiteral("Historii objektu %1 nelze přečíst: ").arg(objekt))) {
                ShowSiteDetail(*read.value);
            } else {
                SummaryLabel->clear();
            }
        });
}

void HistoryForm::ShowSiteDetail(const SiteDetail& detail) {
    const SiteSeries& series = detail.series;
    ShowDownloads(detail.downloads);
    Plot->SetSeries(HistoryPlotSeries(series));
    PointerLabel->clear();
    SummaryLabel->setText(QStringLiteral("Záznamů: %1 · neshod: %2 · mezer: %3")
                              .arg(series.instants)
                              .arg(series.disagreements)
                              .arg(Gaps(series)));
    ExportButton->setEnabled(!series.points.empty());
    // front() and back() need at least one point; an empty series leaves the dates as they were,
    // with export off.
    if (series.points.empty()) return;
    // Offers the whole series for export, which relies on the points being in order of time.
    FromEdit->setDate(LocalDate(series.points.front().atUtc));
    ToEdit->setDate(LocalDate(series.points.back().atUtc));
}

void HistoryForm::ShowDownloads(const std::vector<DownloadSummary>& downloads) {
    DownloadTable->setRowCount(static_cast<int>(downloads.size()));
    for (int row = 0; row < static_cast<int>(downloads.size()); ++row) {
        const DownloadSummary& d = downloads[static_cast<std::size_t>(row)];
        const QString cells[] = {
            d.reference.toLocalTime().toString(QStringLiteral("d. M. yyyy HH:mm")),
            QString::number(d.records), LoggerText(d),
            d.complete ? QStringLiteral("ano")
                       : QStringLiteral("ne (%1 z %2)").arg(d.receivedCount).arg(d.expectedCount)};
        // The table takes ownership of the new item and deletes the one it replaces. The count of
        // 4 has to match the cells above and the columns set in the constructor.
        for (int column = 0; column < 4; ++column)
            DownloadTable->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    DownloadTable->resizeColumnsToContents();
}

void HistoryForm::ShowNoSite() {
    // An answer still on its way for an entry no longer chosen would otherwise fill the cleared
    // right side.
    ++viewAsked_;
    ShowLinking(false);
    DownloadTable->setRowCount(0);
    Plot->SetSeries({});
    PointerLabel->clear();
    SummaryLabel->setText(
        SiteList->count() > 0
            ? QString()
            : QStringLiteral("Historie je zatím prázdná. Data do ní přibudou stažením z VKM "
                             "(Přenos) nebo otevřením souboru ODB; starší soubory přidá "
                             "vkm-cli history import."));
    ExportButton->setEnabled(false);
    FromEdit->setDate(QDate::currentDate());
    ToEdit->setDate(QDate::currentDate());
}

QString HistoryForm::ChosenSite() const {
    const QListWidgetItem* item = SiteList->currentItem();
    // The entry of the unlinked downloads has nothing under Qt::UserRole, so it gives an empty
    // string as well, and ExportRange stops on that.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void HistoryForm::ExportRange() {
    const QString objekt = ChosenSite();
    if (objekt.isEmpty()) return;
    const SaveFileRequest request{
        objekt,
        QStringLiteral("dbf"),
        QStringLiteral("Dbase (*.dbf)"),
        {{QStringLiteral("CSV pro tabulkový procesor (*.csv)"), QStringLiteral("csv")}}};
    const QString chosen = messages_.AskSaveFile(request);
    if (chosen.isEmpty()) return;
    // The dates are read after the file dialog closes and passed by value, so changing them during
    // the read does not alter the export.
    const UtcRange range = LocalDaysRange(FromEdit->date(), ToEdit->date());
    const QString summary = SummaryLabel->text();
    const QString waiting = QStringLiteral("Historie: načítám záznamy k exportu…");
    // Keeps a second export from starting before this one has read its records.
    ExportButton->setEnabled(false);
    SummaryLabel->setText(waiting);
    history_.Ask(
        this,
        [objekt, range](HistoryStore& history) {
            return history.Series(objekt, range.from, range.to);
        },
        [this, objekt, path = request.WithTypeSuffix(chosen), summary,
         waiting](const HistoryAnswer<SiteSeries>& read) {
            // The right side still shows the site, unless another was chosen meanwhile.
            if (SummaryLabel->text() == waiting) {
                SummaryLabel->setText(summary);
                ExportButton->setEnabled(true);
            }
            if (!Answered(read, QStringLiteral("Historii objektu %1 nelze přečíst: ").arg(objekt)))
                return;
            NoDataView view;  // a range of days is written at once, without the gauge
            ExportSiteHistory(*read.value, objekt, path, messages_, view);
        });
}

}  // namespace vkm
