#pragma once
// The window "Graf": the plot of the download, a button back to the whole range, saving
// the plot as a PNG picture, and the value under the pointer with its time.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "core/Messages.h"
#include "data/PlotSeries.h"
#include "plot/PlotView.h"

namespace vkm {

class PlotForm : public QWidget {
    Q_OBJECT

  public:
    explicit PlotForm(Messages& messages, QWidget* parent = nullptr);

    // Shows the window in front with `series` over its whole range.
    void ShowSeries(PlotSeries series);
    // Asks for a file name and writes the plot as drawn now.
    void SavePng();

    PlotView* View = nullptr;
    QPushButton* WholeRangeButton = nullptr;
    QPushButton* SavePngButton = nullptr;
    QLabel* PointerLabel = nullptr;

  private:
    Messages& messages_;
};

}  // namespace vkm
