/*
 * Runs the window in which the site register is edited. The grid is the working copy: FormActivate
 * fills it from the register file, the row buttons and keys change it alone, and UlDBFBtnClick
 * writes it back through SaveSites. Edits that were not saved are lost when the file is loaded
 * again, which happens after a successful save and whenever the ReturnWatch reports a return to
 * the window. Cells are reached through Cell and SetCell, because a grid cell may have no item
 * behind it.
 */
#include "data/RegisterForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <utility>

#include "ui/DefaultButtonKeys.h"

namespace vkm {
namespace {

constexpr int kButtonTop = 312;
constexpr int kButtonHeight = 25;
constexpr int kStartingSiteRows = 4;
constexpr std::array<int, kSiteColumns> kColumnWidths = {56, 128, 65, 65, 63, 63, 60};

// The form is the parent, so Qt deletes the grid together with it; the same holds for the buttons.
QTableWidget* MakeGrid(QWidget* form) {
    auto* grid = new QTableWidget(kStartingSiteRows, kSiteColumns, form);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setGeometry(20, 16, 533, 281);
    grid->verticalHeader()->hide();
    // Like the cells of a plain grid: one line each, cut at the column's edge.
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    QStringList captions;
    for (int column = 0; column < kSiteColumns; ++column) {
        captions << QString::fromUtf8(kSiteFields[column].caption);
        grid->setColumnWidth(column, kColumnWidths[column]);
    }
    grid->setHorizontalHeaderLabels(captions);
    return grid;
}

QPushButton* MakeButton(QWidget* form, const char* name, const QString& caption, int left,
                        int width) {
    auto* button = new QPushButton(caption, form);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, kButtonTop, width, kButtonHeight);
    // Enter is left to the DefaultButtonKeys object that the constructor installs.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TForm2::TForm2(const Settings& settings, Messages& messages, const Clock& now, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      StringGrid1(MakeGrid(this)),
      UlDBFBtn(MakeButton(this, "UlDBFBtn", QStringLiteral("Ulož"), 24, 75)),
      CancDBFBtn(MakeButton(this, "CancDBFBtn", QStringLiteral("Zpět"), 120, 75)),
      InsB(MakeButton(this, "InsB", QStringLiteral("Ins"), 336, 33)),
      DelB(MakeButton(this, "DelB", QStringLiteral("Del"), 392, 33)),
      Button1(MakeButton(this, "Button1", QStringLiteral("<"), 464, 33)),
      Button2(MakeButton(this, "Button2", QStringLiteral(">"), 520, 33)),
      settings_(settings),
      messages_(messages),
      now_(now),
      mainWindow_(mainWindow),
      returnWatch_(new ReturnWatch(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Databáze GSM"));
    setFixedSize(573, 352);
    setEnabled(false);
    // The form sees the grid's key presses before the grid does, which StringGrid1KeyDown depends
    // on.
    StringGrid1->installEventFilter(this);
    connect(UlDBFBtn, &QPushButton::clicked, this, &TForm2::UlDBFBtnClick);
    connect(CancDBFBtn, &QPushButton::clicked, this, &TForm2::CancDBFBtnClick);
    connect(InsB, &QPushButton::clicked, this, &TForm2::InsBClick);
    connect(DelB, &QPushButton::clicked, this, &TForm2::DelBClick);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(returnWatch_, &ReturnWatch::Returned, this, &TForm2::FormActivate);
    new DefaultButtonKeys(this);  // Enter clicks the focused button
}

// Loads the register into the grid. If that fails, the rows stay, with their first column emptied,
// and a message is shown.
void TForm2::FormActivate() {
    for (int row = 0; row < StringGrid1->rowCount(); ++row) SetCell(row, 0, {});
    if (const auto sites = LoadSites(RegisterPath())) {
        const int count = static_cast<int>(sites->size());
        // Going through zero rows discards the old items, so no text of an earlier load survives
        // in the new rows.
        StringGrid1->setRowCount(0);
        StringGrid1->setRowCount(count);
        for (int row = 0; row < count; ++row) {
            for (int column = 0; column < kSiteColumns; ++column)
                SetCell(row, column, (*sites)[row][column]);
        }
    } else {
        messages_.Info(RegisterMissingText());
    }
    // A register without sites still gets one row to type into, and a valid current row, which the
    // row buttons need.
    if (StringGrid1->rowCount() < 1) StringGrid1->setRowCount(1);
    if (StringGrid1->currentRow() < 0) MoveCursorTo(0);
    // Undoes the hide in FormClose, so the grid appears again once it has been filled.
    StringGrid1->show();
}

void TForm2::FormClose() {
    StringGrid1->hide();
    hide();
}

void TForm2::UlDBFBtnClick() {
    // After a failed save the grid keeps the user's edits, so they can be saved again.
    if (SaveSites(RegisterPath(), GridRows(), messages_, now_())) FormActivate();
}

// Goes through closeEvent, so the button and the title bar's close box end in the same FormClose.
// Nothing is saved or asked.
void TForm2::CancDBFBtnClick() {
    close();
}

void TForm2::StringGrid1KeyDown(int key) {
    if (key == Qt::Key_Down && StringGrid1->currentRow() == StringGrid1->rowCount() - 1) {
        // The row is added before the grid handles the key, so the same press of Down then moves
        // the cursor into it.
        StringGrid1->insertRow(StringGrid1->rowCount());
    }
}

void TForm2::Button1Click() {
    const int row = StringGrid1->currentRow();
    // Covers the top row, which has nothing above it, and -1, the value when no cell is current.
    if (row < 1) return;
    ExchangeRows(row, row - 1);
    MoveCursorTo(row - 1);
}

void TForm2::Button2Click() {
    const int row = StringGrid1->currentRow();
    if (row < 0 || row >= StringGrid1->rowCount() - 1) return;
    ExchangeRows(row, row + 1);
    MoveCursorTo(row + 1);
}

void TForm2::InsBClick() {
    const int row = StringGrid1->currentRow();
    if (row < 0) return;
    // The new row takes the cursor's place and pushes the current site down one.
    StringGrid1->insertRow(row);
    MoveCursorTo(row);
}

void TForm2::DelBClick() {
    const int row = StringGrid1->currentRow();
    if (row < 0) return;
    if (!messages_.Confirm(QStringLiteral("Skutečně chcete vymazat záznam ?"))) return;
    // The last site row is emptied rather than removed: there is always a row to type into.
    if (StringGrid1->rowCount() > 1) {
        StringGrid1->removeRow(row);
    } else {
        for (int column = 0; column < kSiteColumns; ++column) SetCell(row, column, {});
    }
    // The cursor keeps its index, now the following site. Deleting row 4 of rows 0 to 4 leaves
    // four rows, so it moves to row 3.
    MoveCursorTo(std::min(row, StringGrid1->rowCount() - 1));
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        StringGrid1KeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QWidget::eventFilter(watched, event);  // the grid then handles the key as usual
}

void TForm2::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; centring then would move a window the user has placed.
    if (!event->spontaneous()) {
        CentreOnMainWindow();
        returnWatch_->Arm();
    }
    QWidget::showEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm2::CentreOnMainWindow() {
    if (mainWindow_ == nullptr) return;
    // The frame is used on both sides because move() places the window's outer corner, title bar
    // included.
    QRect frame = frameGeometry();
    frame.moveCenter(mainWindow_->frameGeometry().center());
    move(frame.topLeft());
}

QString TForm2::RegisterPath() const {
    return SiteRegisterPath(settings_.ProgramDir);
}

// Rows are passed on as they stand, blank ones included.
std::vector<SiteRow> TForm2::GridRows() const {
    std::vector<SiteRow> rows(static_cast<std::size_t>(StringGrid1->rowCount()));
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        for (int column = 0; column < kSiteColumns; ++column) rows[row][column] = Cell(row, column);
    }
    return rows;
}

// A cell that was never filled has no item and reads as empty text.
QString TForm2::Cell(int row, int column) const {
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item != nullptr ? item->text() : QString();
}

void TForm2::SetCell(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = StringGrid1->item(row, column)) {
        item->setText(text);
    } else {
        // The grid takes ownership of the new item, so it is not deleted here.
        StringGrid1->setItem(row, column, new QTableWidgetItem(text));
    }
}

void TForm2::ExchangeRows(int row, int other) {
    for (int column = 0; column < kSiteColumns; ++column) {
        // Kept aside because the next line overwrites the cell. Only texts are exchanged; the
        // items stay in their rows.
        const QString text = Cell(row, column);
        SetCell(row, column, Cell(other, column));
        SetCell(other, column, text);
    }
}

void TForm2::MoveCursorTo(int row) {
    // The current column is -1 when no cell is current; column 0 is used then.
    StringGrid1->setCurrentCell(row, std::max(StringGrid1->currentColumn(), 0));
}

}  // namespace vkm
