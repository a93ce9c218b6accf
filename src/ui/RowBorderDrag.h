#pragma once
// Lets the user resize a table's rows by dragging a row's lower border within the first
// column, for tables whose first column names the rows and whose row header is hidden.
#include <QObject>
#include <QPoint>

class QTableView;

namespace vkm {

class RowBorderDrag : public QObject {
  public:
    // Lives as long as `table`.
    explicit RowBorderDrag(QTableView* table);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The row whose lower border is under `position` (viewport coordinates), or -1.
    int RowAbove(QPoint position) const;

    QTableView* table_;
    int draggedRow_ = -1;
    int pressY_ = 0;
    int heightAtPress_ = 0;
};

}  // namespace vkm
