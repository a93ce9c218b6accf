/*
 * Builds the plot window around a PlotView and connects the two directions between them. A series
 * goes down to the view through SetSeries, and the text for the record under the pointer comes
 * back by signal into the label. Drawing, zooming and panning are left to the view; this class
 * places the window and exports the picture.
 */
#include "plot/PlotForm.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QScreen>
#include <algorithm>

#include "data/WriteExportFile.h"

namespace vkm {

namespace {

constexpr QSize kPreferredSize(900, 560);
constexpr int kNarrowestBeside = 480;  // narrower than this, the plot rather overlaps

}  // namespace

PlotForm::PlotForm(Messages& messages, QWidget* parent) : QMainWindow(parent), messages_(messages) {
    setObjectName(QStringLiteral("PlotForm"));
    setWindowTitle(QStringLiteral("Graf"));
    resize(kPreferredSize);
    auto* client = new QWidget(this);
    setCentralWidget(client);

    WholeRangeButton = new QPushButton(QStringLiteral("Celý rozsah"), client);
    WholeRangeButton->setToolTip(QStringLiteral("Zobrazí všechna data"));
    SavePngButton = new QPushButton(QStringLiteral("Uložit PNG…"), client);
    SavePngButton->setToolTip(QStringLiteral("Uloží graf jako obrázek PNG"));
    // The keyboard stays with the plot whatever button was clicked.
    for (QPushButton* button : {WholeRangeButton, SavePngButton})
        button->setFocusPolicy(Qt::NoFocus);
    auto* hint = new QLabel(QStringLiteral("Kolečko myši nebo +/−: zvětšení · tažení nebo šipky "
                                           "vlevo a vpravo: posun · pravé tlačítko nebo "
                                           "Ctrl+tažení: výřez · dvojklik nebo Home: celý rozsah"),
                            client);
    hint->setWordWrap(true);
    View = new PlotView(client);
    // Focus given to the window passes on to the plot, which handles the keys.
    setFocusProxy(View);
    PointerLabel = new QLabel(client);
    PointerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(WholeRangeButton);
    buttons->addWidget(SavePngButton);
    buttons->addWidget(hint, 1);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(buttons);
    layout->addWidget(View, 1);
    layout->addWidget(PointerLabel);

    connect(WholeRangeButton, &QPushButton::clicked, View, &PlotView::ShowWholeRange);
    connect(SavePngButton, &QPushButton::clicked, this, &PlotForm::SavePng);
    connect(View, &PlotView::PointerText, PointerLabel, &QLabel::setText);
}

// The side with more free width wins. If the main window covers columns 100 to 899 of a screen
// 1920 wide, 1020 are free on the right and 100 on the left, so the plot keeps its width of 900
// and starts at column 900.
void PlotForm::PlaceBeside(const QWidget& window) {
    const QRect main = window.frameGeometry();
    const QScreen* screen = window.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(main.topLeft(), kPreferredSize);
    const int roomRight = room.right() - main.right();
    const int roomLeft = main.left() - room.left();
    const int roomBeside = std::max(roomRight, roomLeft);
    QSize size = kPreferredSize.boundedTo(room.size());
    // When neither side has 480 pixels the width stays, and the clamp below moves the window over
    // the main one rather than off the screen.
    if (roomBeside >= kNarrowestBeside) size.setWidth(std::min(size.width(), roomBeside));
    resize(size);
    const int left = roomRight >= roomLeft ? main.right() + 1 : main.left() - size.width();
    // std::clamp requires an upper bound that is not below the lower one; the inner max ensures
    // it.
    move(std::clamp(left, room.left(), std::max(room.left(), room.right() + 1 - size.width())),
         std::clamp(main.top(), room.top(),
                    std::max(room.top(), room.bottom() + 1 - size.height())));
}

void PlotForm::ShowSeries(PlotSeries series) {
    // The series goes in before show(), so the window does not appear with the previous plot.
    SetSeries(std::move(series));
    show();
    raise();
    activateWindow();
    View->setFocus();
}

void PlotForm::SetSeries(PlotSeries series) {
    View->SetSeries(std::move(series));
    // The label may still describe a record of the old series, and the view sends no new text when
    // its series changes.
    PointerLabel->clear();
}

void PlotForm::SavePng() {
    const SaveFileRequest request{QStringLiteral("graf.png"), QStringLiteral("png"),
                                  QStringLiteral("Obrázek PNG (*.png)")};
    const QString chosen = messages_.AskSaveFile(request);
    if (chosen.isEmpty()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The view is painted anew at its present size, with the current zoom but without the pointer
    // mark. The PNG is built in memory, so WriteExportFile receives finished bytes.
    View->Render(View->size()).save(&buffer, "PNG");
    WriteExportFile(request.WithSuffix(chosen), png, messages_);
}

}  // namespace vkm
