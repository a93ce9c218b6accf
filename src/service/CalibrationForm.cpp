/*
 * Builds the fixed-size calibration window and ties its two buttons to the exchanges with the
 * logger. The grid widget itself holds the numbers between clicks; each handler wraps it in a
 * short-lived TableWidgetCells, through which the calibration routines read and write the texts.
 * The exchanges run inside the click handlers, so the window is blocked until they return.
 * Headings and channel names are written when the window is shown or activated, not when it is
 * built.
 */
#include "service/CalibrationForm.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>

#include "service/Calibration.h"
#include "service/TableWidgetCells.h"
#include "ui/RowBorderDrag.h"

namespace vkm {
namespace {

constexpr QSize kClientSize(237, 319);
constexpr int kGridColumns = 3;
constexpr int kGridRows = 9;

QFont FormFont() {
    QFont font(QStringLiteral("Tahoma"), 8);
    // The hint steers the choice of a substitute where Tahoma is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Three columns under a header row: the fixed channel names, then the editable numbers.
QTableWidget* MakeCalibrationGrid(QWidget* parent) {
    auto* grid = new QTableWidget(kGridRows, kGridColumns, parent);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setGeometry(16, 16, 201, 233);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Three columns and nine rows fit the grid without scrolling.
    grid->horizontalHeader()->setDefaultSectionSize(64);
    // Nine rows of 24 take 216 of the grid's 233 pixels, three columns of 64 take 192 of its 201;
    // a change to either size has to keep room for the frame.
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    new RowBorderDrag(grid);  // the row header is hidden: rows resize at the channel names
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    const QBrush fixedBackground = grid->palette().button();
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            auto* cell = new QTableWidgetItem;
            if (row == 0 || column == 0) {
                // Without the editable flag these cells open no editor, although the grid's
                // triggers allow editing on any click or key.
                cell->setFlags(Qt::ItemIsEnabled);
                cell->setBackground(fixedBackground);
            }
            // The table takes ownership of the item. Note the order here, row before column, the
            // reverse of GridCells.
            grid->setItem(row, column, cell);
        }
    }
    return grid;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1StringView(name));
    button->setGeometry(place);
    return button;
}

// The wait cursor for as long as an exchange blocks the window.
class WaitCursor {
  public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy of this
    // object would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// The QWidget base is complete before the members are initialised, so `this` can already be the
// parent of the grid and buttons, which are then deleted with the window.
TForm5::TForm5(SerialLink& link, QWidget* parent)
    : QWidget(parent, Qt::Window),
      StringGrid1(MakeCalibrationGrid(this)),
      Button1(MakeButton(this, "Button1", {16, 272, 81, 25}, QStringLiteral("Get Call"))),
      Button2(MakeButton(this, "Button2", {128, 272, 81, 25}, QStringLiteral("Set Call"))),
      link_(link) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Form5"));
    setFont(FormFont());
    setFixedSize(kClientSize);
    move(0, 0);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

bool TForm5::event(QEvent* event) {
    // Showing the window activates it; where the platform does not, the show counts.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) FormActivate();
    return QWidget::event(event);
}

void TForm5::FormActivate() {
    TableWidgetCells cells(*StringGrid1);
    WriteCalibrationHeaders(cells);
}

void TForm5::Button1Click() {
    const WaitCursor waiting;
    TableWidgetCells cells(*StringGrid1);
    ReadCalibration(link_, cells);
}

void TForm5::Button2Click() {
    const WaitCursor waiting;
    const TableWidgetCells cells(*StringGrid1);
    WriteCalibration(link_, cells);
}

}  // namespace vkm
