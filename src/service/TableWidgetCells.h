#pragma once
// A window's string grid as the routines see it.
#include <QTableWidget>

#include "service/GridCells.h"

namespace vkm {

class TableWidgetCells : public GridCells {
  public:
    explicit TableWidgetCells(QTableWidget& grid) : grid_(grid) {}
    QString Cell(int column, int row) const override;
    void SetCell(int column, int row, const QString& text) override;

  private:
    QTableWidget& grid_;
};

}  // namespace vkm
