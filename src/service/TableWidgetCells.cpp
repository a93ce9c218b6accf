/*
 * Adapts a QTableWidget to the grid interface, reading a cell without an item as empty text.
 */
#include "service/TableWidgetCells.h"

namespace vkm {

QString TableWidgetCells::Cell(int column, int row) const {
    const QTableWidgetItem* item = grid_.item(row, column);
    return item ? item->text() : QString();
}

void TableWidgetCells::SetCell(int column, int row, const QString& text) {
    if (QTableWidgetItem* item = grid_.item(row, column)) {
        item->setText(text);
    } else {
        // The grid takes ownership of the new item.
        grid_.setItem(row, column, new QTableWidgetItem(text));
    }
}

}  // namespace vkm
