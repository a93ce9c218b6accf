#include "plot/PlotForm.h"

#include <QBoxLayout>
#include <QBuffer>

#include "data/WriteExportFile.h"

namespace vkm {

PlotForm::PlotForm(Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages) {
    setObjectName(QStringLiteral("PlotForm"));
    setWindowTitle(QStringLiteral("Graf"));
    resize(900, 560);

    WholeRangeButton = new QPushButton(QStringLiteral("Celý rozsah"), this);
    WholeRangeButton->setToolTip(QStringLiteral("Zobrazí všechna data"));
    SavePngButton = new QPushButton(QStringLiteral("Uložit PNG…"), this);
    SavePngButton->setToolTip(QStringLiteral("Uloží graf jako obrázek PNG"));
    auto* hint = new QLabel(QStringLiteral("Kolečko myši: zvětšení · tažení: posun · pravé "
                                           "tlačítko nebo Ctrl+tažení: výřez · dvojklik: celý "
                                           "rozsah"),
                            this);
    hint->setWordWrap(true);
    View = new PlotView(this);
    PointerLabel = new QLabel(this);
    PointerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(WholeRangeButton);
    buttons->addWidget(SavePngButton);
    buttons->addWidget(hint, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(View, 1);
    layout->addWidget(PointerLabel);

    connect(WholeRangeButton, &QPushButton::clicked, View, &PlotView::ShowWholeRange);
    connect(SavePngButton, &QPushButton::clicked, this, &PlotForm::SavePng);
    connect(View, &PlotView::PointerText, PointerLabel, &QLabel::setText);
}

void PlotForm::ShowSeries(PlotSeries series) {
    View->SetSeries(std::move(series));
    PointerLabel->clear();
    show();
    raise();
    activateWindow();
}

void PlotForm::SavePng() {
    const SaveFileRequest request{QStringLiteral("graf.png"), QStringLiteral("png"),
                                  QStringLiteral("Obrázek PNG (*.png)")};
    const QString chosen = messages_.AskSaveFile(request);
    if (chosen.isEmpty()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    View->Render(View->size()).save(&buffer, "PNG");
    WriteExportFile(request.WithSuffix(chosen), png, messages_);
}

}  // namespace vkm
