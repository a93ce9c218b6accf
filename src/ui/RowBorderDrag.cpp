/*
 * Filters the viewport's mouse events to turn a left press near a row border into a height drag.
 * The press records the row, the pointer's y and the height; later moves set the new height from
 * these, and a release sets it once more and ends the drag. While draggedRow_ is -1, moves only
 * switch the cursor and the events go on to the table.
 */
#include "ui/RowBorderDrag.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

namespace vkm {
namespace {

constexpr int kGripPixels = 3;  // either side of a border

}  // namespace

RowBorderDrag::RowBorderDrag(QTableView* table) : QObject(table), table_(table) {
    table->viewport()->setMouseTracking(true);  // the cursor shows the grip before a press
    table->viewport()->installEventFilter(this);
}

int RowBorderDrag::RowAbove(QPoint position) const {
    if (table_->columnAt(position.x()) != 0) return -1;
    const int row = table_->rowAt(position.y());
    // Just below a border the pointer is already in the next row, so the row above is tried too:
    // with 20-pixel rows, y = 22 lies in row 1 but grips row 0, whose border is at 20.
    for (const int candidate : {row, row - 1}) {
        if (candidate < 0) continue;
        const int border = table_->rowViewportPosition(candidate) + table_->rowHeight(candidate);
        if (std::abs(position.y() - border) <= kGripPixels) return candidate;
    }
    return -1;
}

bool RowBorderDrag::eventFilter(QObject*, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    QWidget* viewport = table_->viewport();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        draggedRow_ = RowAbove(position);
        pressY_ = position.y();
        if (draggedRow_ >= 0) heightAtPress_ = table_->rowHeight(draggedRow_);
        return draggedRow_ >= 0;
    }
    if (type == QEvent::MouseMove && draggedRow_ < 0) {
        if (RowAbove(position) >= 0) {
            viewport->setCursor(Qt::SplitVCursor);
        } else {
            viewport->unsetCursor();
        }
        return false;
    }
    if (draggedRow_ < 0) return false;
    const int minimum = table_->verticalHeader()->minimumSectionSize();
    // Measured from the press, not from the last move: a row 20 high, pressed at y = 40 with the
    // pointer now at 52, becomes 32.
    table_->setRowHeight(draggedRow_, std::max(minimum, heightAtPress_ + position.y() - pressY_));
    if (type == QEvent::MouseButtonRelease) draggedRow_ = -1;
    return true;
}

}  // namespace vkm
