#include "app/MainForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>

#include "app/MainFormStatusPanel.h"
#include "app/Program.h"
#include "core/SettingsFile.h"
#include "history/HistoryTarget.h"
#include "link/StatusQueries.h"
#include "ui/DefaultButtonKeys.h"
#include "ui/ReturnWatch.h"

namespace vkm {
namespace {

constexpr QSize kClientSize(299, 351);
constexpr QPoint kDesignPosition(189, 116);
constexpr int kReadoutTimerMs = 3000;
constexpr QRect kReadoutGridPlace(22, 0, 251, 161);

// The form's own font; systems without it get their sans-serif face.
QFont FormFont(int points, QFont::Weight weight = QFont::Normal) {
    QFont font(QStringLiteral("MS Sans Serif"), points, weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The status panel lines line up in columns only in a fixed-pitch face.
QFont StatusFont() {
    QFont font(QStringLiteral("Courier New"), 10, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1StringView(name));
    return object;
}

// Labels size themselves to their text, wherever it changes.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QFont& font,
                  const QString& caption = {}) {
    auto* label = Named(new QLabel(parent), name);
    label->setFont(font);
    label->move(place);
    SetLabelText(label, caption);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const QString& caption,
                        const QString& hint = {}) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(place);
    button->setToolTip(hint);
    return button;
}

QRadioButton* MakeRadioButton(QWidget* parent, const char* name, QRect place) {
    auto* button = Named(new QRadioButton(parent), name);
    button->setGeometry(place);
    return button;
}

QMenu* MakeMenu(QMenuBar* bar, const char* name, const QString& title) {
    return Named(bar->addMenu(title), name);
}

QMenu* MakeMenu(QMenu* menu, const char* name, const QString& title) {
    return Named(menu->addMenu(title), name);
}

QAction* MakeAction(QMenu* menu, const char* name, const QString& text) {
    return Named(menu->addAction(text), name);
}

// The client area the controls sit on, made when the first control asks for it.
QWidget* ClientArea(QMainWindow* window) {
    if (!window->centralWidget()) {
        auto* client = new QWidget(window);
        client->setFixedSize(kClientSize);
        window->setCentralWidget(client);
    }
    return window->centralWidget();
}

// Hidden until a download shows it.
QProgressBar* MakeGauge(QWidget* parent) {
    auto* gauge = Named(new QProgressBar(parent), "Gauge1");
    gauge->setGeometry(24, 136, 249, 17);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->hide();
    return gauge;
}

// In the status bar; a long file name is clipped there and shown whole in the tooltip.
QLabel* MakeLoadedDataLabel(QMainWindow* window) {
    auto* label = Named(new QLabel(window), "LoadedData");
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    window->statusBar()->addWidget(label, 1);
    window->statusBar()->setSizeGripEnabled(false);
    return label;
}

QListWidget* MakeSiteList(QWidget* parent) {
    auto* list = Named(new QListWidget(parent), "ListBox1");
    list->setGeometry(24, 208, 161, 97);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long entries are clipped
    return list;
}

// A readout column wide enough for its widest text ("=====", a reading, a header) in the
// font actually used: a system without the form's face substitutes a wider one.
int FittedColumnWidth(const QTableWidget& grid, int designedWidth) {
    const QFontMetrics metrics(grid.font());
    int widest = 0;
    for (const char* text : {"=====", "4095", "K-8"})
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1StringView(text)));
    // The item's text margins each side, and the grid line the cell gives up.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return std::max(designedWidth, widest + 2 * margin + 1);
}

// The live readout grid: 8 channel columns, a header row and eight reading rows,
// every cell present and empty.
QTableWidget* MakeReadoutGrid(QWidget* parent) {
    static constexpr std::array kColumnWidths = {31, 30, 31, 29, 29, 29, 29, 33};
    constexpr int kRows = 9;
    constexpr int kHeaderRowHeight = 19;
    constexpr int kRowHeight = 16;

    auto* grid = Named(new QTableWidget(kRows, int(kColumnWidths.size()), parent), "StringGrid1");
    grid->setGeometry(kReadoutGridPlace);
    grid->setFont(FormFont(8));
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::ButtonText));
    grid->setPalette(palette);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Four digits fill a narrow column: clip rather than replace them with "...".
    grid->setTextElideMode(Qt::ElideNone);
    grid->setWordWrap(false);
    int columnsWidth = 0;
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setColumnWidth(column, FittedColumnWidth(*grid, kColumnWidths[std::size_t(column)]));
        columnsWidth += grid->columnWidth(column);
    }
    // Wider columns widen the grid; the window grows to hold it (ArrangeControls).
    grid->resize(std::max(grid->width(), columnsWidth + 2 * grid->frameWidth()), grid->height());
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setRowHeight(0, kHeaderRowHeight);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            auto* cell = new QTableWidgetItem;
            if (row == 0) {
                cell->setBackground(palette.button());
                cell->setFlags(Qt::ItemIsEnabled);
            }
            grid->setItem(row, column, cell);
        }
    }
    grid->hide();
    return grid;
}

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

// Modeless secondary windows: shown, usable and in front.
void ShowModeless(QWidget* window) {
    if (!window) return;
    window->setEnabled(true);
    window->show();
    window->raise();
    window->activateWindow();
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

void TForm1::FormCreate(const QString& programDir) {
    Settings& settings = program_.settings;
    settings.PortName = QStringLiteral("Com1");
    settings.OutputFormat = QStringLiteral("2");
    settings.ProgramDir = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    settings.ServiceMode = ServiceMarkerPresent(settings.ProgramDir);
    Servis1->menuAction()->setVisible(settings.ServiceMode);
    RB2->setChecked(true);
    // A settings file that cannot be read leaves the defaults; start-up goes on all the same.
    ReadSettingsFile(SettingsFilePath(settings.ProgramDir), settings);
    program_.history.Location = ReadHistoryLocation(settings.ProgramDir);
    ShowPortInCaption();
    // A port that cannot be opened is not reported: the first exchange gets no answer.
    program_.link.OpenLink(settings.PortName);
    if (settings.OutputFormat == QStringLiteral("1")) RB1->setChecked(true);
    program_.status.LoggerType = 0;
}

void TForm1::ShowPortInCaption() {
    setWindowTitle(QStringLiteral("VKM na ") + program_.settings.PortName);
}

void TForm1::ActivateForm() {
    // "Info" empties the panel before it fills it: a return reported while an exchange
    // lets the window repaint came with the click that started it.
    if (!program_.link.IsBusy()) MainFormStatusPanel(*this).ClearPanel();
}

void TForm1::FormClose() {
    program_.link.CloseLink();
    program_.settings.OutputFormat = RB1->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    SaveSettings();
}

void TForm1::SaveSettings() {
    const Settings& settings = program_.settings;
    const QString error = WriteSettingsFile(SettingsFilePath(settings.ProgramDir), settings);
    if (!error.isEmpty()) program_.messages.Error(error);
}

void TForm1::Button1Click() {
    MainFormStatusPanel panel(*this);
    ShowInfo(program_.logger, panel, pump_);
}

void TForm1::Port1Click() {
    ShowModeless(Form3);
}

void TForm1::VKMDBFClick() {
    ShowModeless(Form2);
}

// Calibration exists only on loggers of type 2; the last one identified counts.
void TForm1::Kalibrace1Click() {
    QueryChannels(program_.link, program_.status);
    if (program_.status.LoggerType == 2) ShowModeless(Form5);
}

void TForm1::RB1Click() {
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    UloBtn->setEnabled(false);
}

void TForm1::RB2Click() {
    UloBtn->setEnabled(true);
}

}  // namespace vkm
