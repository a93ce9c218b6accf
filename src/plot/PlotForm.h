#pragma once
// The window "Graf": the plot of the download, a button back to the whole range, saving
// the plot as a PNG picture, and the value under the pointer with its time. The plot takes
// the keyboard: arrows pan, + and - zoom, Home shows the whole range.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "core/Messages.h"
#include "data/PlotSeries.h"
#include "plot/PlotView.h"

namespace vkm {

class PlotForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit PlotForm(Messages& messages, QWidget* parent = nullptr);

    // Puts the window beside `window` on its screen, narrowed to the room there when that
    // is wide enough; otherwise where it overlaps least.
    void PlaceBeside(const QWidget& window);
    // Shows the window in front with `series` over its whole range.
    void ShowSeries(PlotSeries series);
    // Redraws the window with `series` over its whole range, leaving it where it is.
    void SetSeries(PlotSeries series);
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
