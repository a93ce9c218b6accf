#include "app/MainForm.h"

#include <QEvent>
#include <QLayout>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "app/MainFormControls.h"
#include "app/Program.h"
#include "ui/DefaultButtonKeys.h"
#include "ui/ReturnWatch.h"

namespace vkm {
namespace {

constexpr QPoint kDesignPosition(189, 116);
constexpr int kReadoutTimerMs = 3000;

// Runs `onClick` for every click on an entry, the entry already selected included, and for
// every change of selection (by mouse or keys), once for each.
class EveryListClick : public QObject {
  public:
    EveryListClick(QListWidget* list, std::function<void()> onClick)
        : QObject(list), onClick_(std::move(onClick)) {
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            changedSincePress_ = true;
            onClick_();
        });
        // A click that changed the selection has run already.
        connect(list, &QListWidget::itemClicked, this, [this] {
            if (!changedSincePress_) onClick_();
        });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { onClick_(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) changedSincePress_ = false;
        return false;
    }

  private:
    std::function<void()> onClick_;
    bool changedSincePress_ = false;
};

// Tab enters a group of radio buttons at the checked one and leaves it with the next Tab, as
// on Windows; the arrow keys still move between them.
void TabToTheCheckedOne(std::initializer_list<QRadioButton*> group) {
    for (QRadioButton* button : group) {
        const auto follow = [button](bool checked) {
            button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        };
        follow(button->isChecked());
        QObject::connect(button, &QRadioButton::toggled, button, follow);
    }
}

}  // namespace

TForm1::TForm1(Program& program, const QString& programDir, QWidget* parent)
    : QMainWindow(parent),
      Label2(MakeLabel(ClientArea(this), "Label2", {24, 16}, StatusFont())),
      Label3(MakeLabel(ClientArea(this), "Label3", {24, 40}, StatusFont())),
      Label4(MakeLabel(ClientArea(this), "Label4", {24, 64}, StatusFont())),
      Label5(MakeLabel(ClientArea(this), "Label5", {24, 88}, StatusFont())),
      Label1(MakeLabel(ClientArea(this), "Label1", {72, 64}, FormFont(10, QFont::Bold))),
      LoadedData(MakeLoadedDataLabel(this)),
      StringGrid1(MakeReadoutGrid(ClientArea(this))),
      Gauge1(MakeGauge(ClientArea(this))),
      PmptBtn(MakeButton(ClientArea(this), "PmptBtn", {24, 168, 75, 25}, QStringLiteral("Odměr"),
                         QStringLiteral("Okamžitý odměr dat v rozsahu 0-4095"))),
      InfoButon(
          MakeButton(ClientArea(this), "InfoButon", {112, 168, 75, 25}, QStringLiteral("Info"))),
      PrenosButon(MakeButton(ClientArea(this), "PrenosButon", {200, 168, 75, 25},
                             QStringLiteral("Přenos"), QStringLiteral("Přenos dat z VKM"))),
      ListBox1(MakeSiteList(ClientArea(this))),
      UloBtn(MakeButton(ClientArea(this), "UloBtn", {200, 208, 75, 25}, QStringLiteral("Ulož"),
                        QStringLiteral("Uloží data do souboru"))),
      Label6(MakeLabel(ClientArea(this), "Label6", {208, 240}, FormFont(8), QStringLiteral("DBF"))),
      Label7(MakeLabel(ClientArea(this), "Label7", {248, 240}, FormFont(8), QStringLiteral("ODB"))),
      RB1(MakeRadioButton(ClientArea(this), "RB1", {208, 256, 17, 17})),
      RB2(MakeRadioButton(ClientArea(this), "RB2", {256, 256, 17, 17})),
      EraseButon(MakeButton(ClientArea(this), "EraseButon", {200, 280, 75, 25},
                            QStringLiteral("Vymaž"),
                            QStringLiteral("Vymaže data ve vnitřní paměti VKM"))),
      Soubor1(MakeMenu(menuBar(), "Soubor1", QStringLiteral("Soubor"))),
      VKMDBF(MakeAction(Soubor1, "VKMDBF", QStringLiteral("Databáze VKM"))),
      OtevritODB1(MakeAction(Soubor1, "OtevritODB1", QStringLiteral("Otevřít ODB…"))),
      SlozkaArchivu1(
          MakeAction(Soubor1, "SlozkaArchivu1", QStringLiteral("Otevřít složku archivu"))),
      PriraditKLokalite1(
          MakeAction(Soubor1, "PriraditKLokalite1", QStringLiteral("Přiřadit k lokalitě"))),
      Nastaven1(MakeMenu(menuBar(), "Nastaven1", QStringLiteral("Nastavení"))),
      Kanly1(MakeMenu(Nastaven1, "Kanly1", QStringLiteral("Kanály"))),
      N11(MakeAction(Kanly1, "N11", QStringLiteral("1 kanál"))),
      N21(MakeAction(Kanly1, "N21", QStringLiteral("2 kanály"))),
      Interval1(MakeMenu(Nastaven1, "Interval1", QStringLiteral("Interval"))),
      N60min1(MakeAction(Interval1, "N60min1", QStringLiteral("60 min"))),
      N30min1(MakeAction(Interval1, "N30min1", QStringLiteral("30 min"))),
      N10min1(MakeAction(Interval1, "N10min1", QStringLiteral("10 min"))),
      N5min1(MakeAction(Interval1, "N5min1", QStringLiteral("5 min"))),
      N2min1(MakeAction(Interval1, "N2min1", QStringLiteral("2 min"))),
      N1min1(MakeAction(Interval1, "N1min1", QStringLiteral("1 min"))),
      N30sec1(MakeAction(Interval1, "N30sec1", QStringLiteral("30 sec"))),
      N10sec1(MakeAction(Interval1, "N10sec1", QStringLiteral("10 sec"))),
      Port1(MakeAction(Nastaven1, "Port1", QStringLiteral("Port"))),
      NastaveniHistorie1(MakeAction(Nastaven1, "NastaveniHistorie1", QStringLiteral("Historie…"))),
      Servis1(MakeMenu(menuBar(), "Servis1", QStringLiteral("Servis"))),
      Kalibrace1(MakeAction(Servis1, "Kalibrace1", QStringLiteral("Kalibrace"))),
      FullMem1(MakeAction(Servis1, "FullMem1", QStringLiteral("FullMem"))),
      Graf1(Named(menuBar()->addAction(QStringLiteral("Graf")), "Graf1")),
      Historie1(Named(menuBar()->addAction(QStringLiteral("Historie")), "Historie1")),
      Timer1(Named(new QTimer(this), "Timer1")),
      program_(program),
      readoutTick_(program.link, [this] { RunReadoutTick(); }) {
    ArrangeControls();
    ConnectHandlers();
    FormCreate(programDir);
    program_.history.ReportTo(this, [this](const HistoryNews& news) { ShowHistoryNews(news); });
}

TForm1::~TForm1() {
    FormClose();
}

// The window's frame, and what the controls start as.
void TForm1::ArrangeControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VKM"));
    // Fixed single border: minimise and close only, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(FormFont(8));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(kDesignPosition);
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    Soubor1->setToolTipsVisible(true);  // why "Přiřadit k lokalitě" cannot be used now

    for (QWidget* control :
         std::initializer_list<QWidget*>{ListBox1, UloBtn, Label6, Label7, RB1, RB2}) {
        control->setEnabled(false);
    }
    RB2->setChecked(true);
    // The grid lies over the status panel and the gauge while a readout runs. Widened for a
    // substitute font, it keeps the designed margin to the window's right edge.
    StringGrid1->raise();
    const int gridRightMargin =
        kClientSize.width() - kReadoutGridPlace.x() - kReadoutGridPlace.width();
    centralWidget()->setFixedWidth(
        std::max(kClientSize.width(), StringGrid1->x() + StringGrid1->width() + gridRightMargin));

    setTabOrder(PrenosButon, EraseButon);
    setTabOrder(EraseButon, ListBox1);
    setTabOrder(ListBox1, UloBtn);
    setTabOrder(UloBtn, PmptBtn);
    setTabOrder(PmptBtn, StringGrid1);
    setTabOrder(StringGrid1, InfoButon);
    setTabOrder(InfoButon, RB1);
    setTabOrder(RB1, RB2);
    TabToTheCheckedOne({RB1, RB2});

    Timer1->setInterval(kReadoutTimerMs);
    ShowWhetherSiteAssignable();
}

// Every control and menu item bound to its handler, one line each.
void TForm1::ConnectHandlers() {
    connect(new ReturnWatch(this, Qt::DirectConnection), &ReturnWatch::Returned, this,
            &TForm1::ActivateForm);
    connect(InfoButon, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(RB1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) RB1Click();
    });
    connect(RB2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) RB2Click();
    });
    connect(VKMDBF, &QAction::triggered, this, &TForm1::VKMDBFClick);
    connect(Port1, &QAction::triggered, this, &TForm1::Port1Click);
    connect(Kalibrace1, &QAction::triggered, this, &TForm1::Kalibrace1Click);
    connect(PrenosButon, &QPushButton::clicked, this, &TForm1::PrenosButonClick);
    connect(FullMem1, &QAction::triggered, this, &TForm1::FullMem1Click);
    new EveryListClick(ListBox1, [this] { ListBox1Click(); });
    connect(UloBtn, &QPushButton::clicked, this, &TForm1::UloBtnClick);
    connect(OtevritODB1, &QAction::triggered, this, &TForm1::OtevritODB1Click);
    connect(SlozkaArchivu1, &QAction::triggered, this, &TForm1::SlozkaArchivu1Click);
    connect(Graf1, &QAction::triggered, this, &TForm1::Graf1Click);
    connect(Historie1, &QAction::triggered, this, &TForm1::Historie1Click);
    connect(Soubor1, &QMenu::aboutToShow, this, &TForm1::ShowWhetherSiteAssignable);
    connect(PriraditKLokalite1, &QAction::triggered, this, &TForm1::PriraditKLokalite1Click);
    connect(NastaveniHistorie1, &QAction::triggered, this, &TForm1::NastaveniHistorie1Click);
    connect(N11, &QAction::triggered, this, &TForm1::N11Click);
    connect(N21, &QAction::triggered, this, &TForm1::N21Click);
    connect(N60min1, &QAction::triggered, this, &TForm1::N60min1Click);
    connect(N30min1, &QAction::triggered, this, &TForm1::N30min1Click);
    connect(N10min1, &QAction::triggered, this, &TForm1::N10min1Click);
    connect(N5min1, &QAction::triggered, this, &TForm1::N5min1Click);
    connect(N2min1, &QAction::triggered, this, &TForm1::N2min1Click);
    connect(N1min1, &QAction::triggered, this, &TForm1::N1min1Click);
    connect(N30sec1, &QAction::triggered, this, &TForm1::N30sec1Click);
    connect(N10sec1, &QAction::triggered, this, &TForm1::N10sec1Click);
    connect(EraseButon, &QPushButton::clicked, this, &TForm1::EraseButonClick);
    connect(PmptBtn, &QPushButton::clicked, this, &TForm1::PmptBtnClick);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    new DefaultButtonKeys(this);  // Enter clicks "Ulož" while it is the default button
}

}  // namespace vkm
