#include "history/HistoryForm.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <algorithm>
#include <limits>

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

QDate LocalDate(qint64 atUtc) {
    return QDateTime::fromSecsSinceEpoch(atUtc).date();
}

// Marks the list's entry of the downloads linked to no site.
constexpr int kUnlinkedRole = Qt::UserRole + 1;

}  // namespace

HistoryForm::HistoryForm(HistoryStore& history, Messages& messages, RegisterSites registerSites,
                         QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(&history),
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
}

void HistoryForm::ShowSites() {
    Refresh();
    show();
    raise();
    activateWindow();
}

void HistoryForm::Refresh() {
    const QListWidgetItem* current = SiteList->currentItem();
    const bool unlinkedChosen = current && current->data(kUnlinkedRole).toBool();
    const QString chosen = ChosenSite();
    SiteList->clear();
    const auto sites = history_->Sites();
    if (!sites) messages_.Info(QStringLiteral("Historii nelze přečíst: ") + history_->Error());
    for (const SiteSummary& site : sites.value_or(std::vector<SiteSummary>{})) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2 stažení, %3 záznamů)")
                                             .arg(site.objekt)
                                             .arg(site.downloads)
                                             .arg(site.records),
                                         SiteList);
        item->setData(Qt::UserRole, site.objekt);
        if (site.objekt == chosen) SiteList->setCurrentItem(item);
    }
    const auto unlinked = history_->Downloads({});
    if (unlinked && !unlinked->empty()) {
        auto* item = new QListWidgetItem(
            QStringLiteral("Nepřiřazená stažení (%1)").arg(unlinked->size()), SiteList);
        item->setData(kUnlinkedRole, true);
        if (unlinkedChosen) SiteList->setCurrentItem(item);
    }
    if (!SiteList->currentItem()) ShowNoSite();
}

void HistoryForm::UseHistory(HistoryStore& history) {
    history_ = &history;
    Refresh();
}

void HistoryForm::ShowUnlinked() {
    const auto unlinked = history_->Downloads({});
    if (!unlinked) {
        messages_.Info(QStringLiteral("Historii nelze přečíst: ") + history_->Error());
        return;
    }
    unlinked_ = *unlinked;
    ShowDownloads(unlinked_);
    DownloadTable->selectRow(0);
    Plot->SetSeries({});
    PointerLabel->clear();
    ExportButton->setEnabled(false);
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
    if (row < 0 || row >= static_cast<int>(unlinked_.size()) || site < 0 ||
        site >= static_cast<int>(sites_.size())) {
        return;
    }
    const DownloadSummary& download = unlinked_[static_cast<std::size_t>(row)];
    const SiteRow& chosen = sites_[static_cast<std::size_t>(site)];
    Conversion constants;
    if (!TakeSiteConstants(chosen, download.channels, constants)) {
        messages_.Info(
            QStringLiteral("Lokalita %1 nemá použitelné konstanty.").arg(SiteName(chosen)));
        return;
    }
    if (!history_->LinkSite(download.id, SiteName(chosen), constants, download.channels)) {
        messages_.Info(QStringLiteral("Stažená data se nepodařilo přiřadit k lokalitě %1: %2")
                           .arg(SiteName(chosen), history_->Error()));
        return;
    }
    Refresh();
}

void HistoryForm::ShowLinking(bool shown) {
    LinkSiteBox->setVisible(shown);
    LinkButton->setVisible(shown);
}

void HistoryForm::ShowSite(const QString& objekt) {
    ShowLinking(false);
    const auto downloads = history_->Downloads(objekt);
    const auto series = history_->Series(objekt, std::numeric_limits<qint64>::min(),
                                         std::numeric_limits<qint64>::max());
    if (!downloads || !series) {
        messages_.Info(
            QStringLiteral("Historii objektu %1 nelze přečíst: %2").arg(objekt, history_->Error()));
        return;
    }
    ShowDownloads(*downloads);
    Plot->SetSeries(HistoryPlotSeries(*series));
    PointerLabel->clear();
    SummaryLabel->setText(QStringLiteral("Záznamů: %1 · neshod: %2 · mezer: %3")
                              .arg(series->instants)
                              .arg(series->disagreements)
                              .arg(Gaps(*series)));
    ExportButton->setEnabled(!series->points.empty());
    if (series->points.empty()) return;
    FromEdit->setDate(LocalDate(series->points.front().atUtc));
    ToEdit->setDate(LocalDate(series->points.back().atUtc));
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
        for (int column = 0; column < 4; ++column)
            DownloadTable->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    DownloadTable->resizeColumnsToContents();
}

void HistoryForm::ShowNoSite() {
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
    NoDataView view;  // a range of days is written at once, without the gauge
    ExportSiteHistory(*history_, objekt, LocalDaysRange(FromEdit->date(), ToEdit->date()),
                      request.WithTypeSuffix(chosen), messages_, view);
}

}  // namespace vkm
