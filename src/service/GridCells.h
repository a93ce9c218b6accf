#pragma once
// The texts of a window's string grid as the routines that fill it see them; windows give
// their grid, tests a plain table.
#include <QString>

namespace vkm {

class GridCells {
  public:
    virtual ~GridCells() = default;
    virtual QString Cell(int column, int row) const = 0;
    virtual void SetCell(int column, int row, const QString& text) = 0;
};

}  // namespace vkm
