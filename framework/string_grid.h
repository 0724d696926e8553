#pragma once
#include <string>
#include <vector>

#include "framework/control.h"

namespace framework {

// A grid of text cells. Row 0 is the fixed heading row; the rows below it
// scroll. Cells are addressed (column, row) as the class library has always
// addressed them.
class StringGrid : public Control {
 public:
  StringGrid(Container* parent, std::string name, int colCount = 2, int rowCount = 5);

  int ColCount() const { return static_cast<int>(widths_.size()); }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  // At least the heading row remains; new rows come empty.
  void SetRowCount(int rows);
  std::string Cell(int col, int row) const;
  // Raises framework::Exception for a cell outside the grid.
  void SetCell(int col, int row, const std::string& text);
  void SetColWidth(int col, int width);
  int ColWidth(int col) const;
  void SetDefaultRowHeight(int height);
  void SetFont(const Font& font);
  // The current cell, where the selection starts.
  void SetCurrentCell(int col, int row);
  int Col() const { return col_; }
  int Row() const { return row_; }

 private:
  void Refill();
  std::vector<int> widths_;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  int col_ = 0, row_ = 0;
};

}  // namespace framework
