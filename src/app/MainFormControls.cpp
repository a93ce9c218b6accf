/*
 * Builds the main window's widgets, each at the form's fixed pixel coordinates, because no layout
 * manages them. The Make functions create a widget, pass it through Named so it can be found by
 * object name, set it up and return it, while its Qt parent keeps ownership. Text widths depend on
 * the fonts present at run time, so labels size themselves to their text and the readout grid
 * measures its columns. The gauge and the grid start hidden, and the window's handlers show them
 * when needed.
 */
#include "app/MainFormControls.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <array>

namespace vkm {
namespace {

// A readout column wide enough for its widest text ("=====", a reading, a header) in the
// font actually used: a system without the form's face substitutes a wider one.
int FittedColumnWidth(const QTableWidget& grid, int designedWidth) {
    const QFontMetrics metrics(grid.font());
    int widest = 0;
    for (const char* text : {"=====", "4095", "K-8"})
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1StringView(text)));
    // The item's text margins each side, and the grid line the cell gives up.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    // The designed width is a minimum. With a margin of 3 and a widest text of 26 pixels the
    // column needs 26 + 6 + 1 = 33, so a designed 29 becomes 33.
    return std::max(designedWidth, widest + 2 * margin + 1);
}

}  // namespace

QFont FormFont(int points, QFont::Weight weight) {
    QFont font(QStringLiteral("MS Sans Serif"), points, weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont StatusFont() {
    QFont font(QStringLiteral("Courier New"), 10, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void SetLabelText(QLabel* label, const QString& text) {
    // No layout resizes these labels, so a plain setText would leave a longer text cut off at the
    // old size.
    label->setText(text);
    label->adjustSize();
}

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QFont& font,
                  const QString& caption) {
    auto* label = Named(new QLabel(parent), name);
    // The font comes before the caption, since SetLabelText measures the text in the label's
    // current font.
    label->setFont(font);
    label->move(place);
    SetLabelText(label, caption);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const QString& caption,
                        const QString& hint) {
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

QWidget* ClientArea(QMainWindow* window) {
    // Later calls return the same widget, so all controls share one parent and one coordinate
    // origin. The window owns it once it is the central widget.
    if (!window->centralWidget()) {
        auto* client = new QWidget(window);
        client->setFixedSize(kClientSize);
        window->setCentralWidget(client);
    }
    return window->centralWidget();
}

QProgressBar* MakeGauge(QWidget* parent) {
    auto* gauge = Named(new QProgressBar(parent), "Gauge1");
    // This rectangle lies inside kReadoutGridPlace, so the gauge and the readout grid compete for
    // the same spot.
    gauge->setGeometry(24, 136, 249, 17);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->hide();
    return gauge;
}

QLabel* MakeLoadedDataLabel(QMainWindow* window) {
    auto* label = Named(new QLabel(window), "LoadedData");
    // An ignored width keeps a long text from forcing the window wider; the stretch of 1 below
    // gives the label the free room instead.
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

QTableWidget* MakeReadoutGrid(QWidget* parent) {
    static constexpr std::array kColumnWidths = {31, 30, 31, 29, 29, 29, 29, 33};
    constexpr int kRows = 9;
    constexpr int kHeaderRowHeight = 19;
    constexpr int kRowHeight = 16;

    auto* grid = Named(new QTableWidget(kRows, int(kColumnWidths.size()), parent), "StringGrid1");
    grid->setGeometry(kReadoutGridPlace);
    // Must precede the column loop, because FittedColumnWidth measures with the grid's font.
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
    // The designed widths add up to 241, so with a 1 pixel frame on each side 243 fits and the
    // grid stays 251 wide. Columns fitted to 260 would make it 262.
    int columnsWidth = 0;
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setColumnWidth(column, FittedColumnWidth(*grid, kColumnWidths[std::size_t(column)]));
        columnsWidth += grid->columnWidth(column);
    }
    // Wider columns widen the grid; the window grows to hold it (ArrangeControls).
    grid->resize(std::max(grid->width(), columnsWidth + 2 * grid->frameWidth()), grid->height());
    // A style's own minimum row height can exceed 16 pixels; lowering it first lets the rows take
    // the heights set next, 19 + 8 * 16 = 147 in total.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setRowHeight(0, kHeaderRowHeight);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            // The table takes ownership in setItem. Filling every position means item() returns no
            // null inside the grid.
            auto* cell = new QTableWidgetItem;
            if (row == 0) {
                cell->setBackground(palette.button());
                cell->setFlags(Qt::ItemIsEnabled);
            }
            grid->setItem(row, column, cell);
        }
    }
    // PmptBtnClick reads the grid's visibility as "readout running", so it has to start hidden.
    grid->hide();
    return grid;
}

}  // namespace vkm
