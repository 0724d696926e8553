/*
 * Keeps every cell's text in cells_[row][col] and mirrors it into a QTableWidget: grid row 0 goes
 * to the horizontal header items, and grid row r goes to table row r-1. widths_ fixes the column
 * count at construction and remembers widths, so Refill can reapply them. SetRowCount resizes the
 * store, then Refill rewrites every cell through SetCell.
 */
#include "framework/string_grid.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "framework/exception.h"
#include "framework/qt_private.h"

namespace framework {

namespace {
QTableWidget* Table(QWidget* w) { return static_cast<QTableWidget*>(w); }
}  // namespace

StringGrid::StringGrid(Container* parent, std::string name, int colCount, int rowCount)
    : Control(parent, std::move(name)), widths_(std::max(colCount, 1), 64) {
  auto* w = new QTableWidget;
  w->setColumnCount(ColCount());
  w->verticalHeader()->hide();
  // The heading row is the table's header: it stays put while the rows scroll,
  // and dragging its edges resizes the columns.
  w->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  w->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  w->horizontalHeader()->setHighlightSections(false);
  w->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w->setShowGrid(true);
  w->setWordWrap(false);
  Attach(w);
  SetRowCount(rowCount);
  SetDefaultRowHeight(24);
}

void StringGrid::SetRowCount(int rows) {
  // At least the heading row stays; added rows come with empty strings, and kept rows keep their
  // text.
  cells_.resize(std::max(rows, 1), std::vector<std::string>(ColCount()));
  // Keeps the current row inside a shrunk grid: row_ 7 followed by SetRowCount(4) gives row_ 3.
  if (row_ >= RowCount()) row_ = RowCount() - 1;
  Refill();
}

std::string StringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  return cells_[row][col];
}

void StringGrid::SetCell(int col, int row, const std::string& text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
    throw Exception("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
  cells_[row][col] = text;
  auto* w = Table(Widget());
  // Grid row 3 lands in table row 2; items are created on first write.
  if (row == 0) {
    auto* item = w->horizontalHeaderItem(col);
    if (!item) w->setHorizontalHeaderItem(col, item = new QTableWidgetItem);
    item->setText(ToQString(text));
  } else {
    auto* item = w->item(row - 1, col);
    if (!item) w->setItem(row - 1, col, item = new QTableWidgetItem);
    item->setText(ToQString(text));
  }
}

void StringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= ColCount()) return;
  widths_[col] = width;
  Table(Widget())->setColumnWidth(col, width);
}

int StringGrid::ColWidth(int col) const {
  // Reads the live width from the table, which differs from widths_ once the user drags a header
  // edge.
  return col >= 0 && col < ColCount() ? Table(Widget())->columnWidth(col) : 0;
}

void StringGrid::SetDefaultRowHeight(int height) {
  auto* w = Table(Widget());
  w->verticalHeader()->setMinimumSectionSize(1);
  w->verticalHeader()->setDefaultSectionSize(height);
  w->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The header is as tall as the data rows, so the heading row looks like one of them.
  w->horizontalHeader()->setFixedHeight(height);
}

void StringGrid::SetFont(const Font& font) { Widget()->setFont(ToQFont(font)); }

void StringGrid::SetCurrentCell(int col, int row) {
  col_ = std::clamp(col, 0, ColCount() - 1);
  row_ = std::clamp(row, 0, RowCount() - 1);
  auto* w = Table(Widget());
  // Row 0 has no table row to select, so choosing it only clears the selection.
  if (row_ > 0)
    w->setCurrentCell(row_ - 1, col_);
  else
    w->clearSelection();
}

void StringGrid::Refill() {
  auto* w = Table(Widget());
  // The table holds only the scrolling rows, one fewer than RowCount.
  w->setRowCount(RowCount() - 1);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) SetCell(c, r, cells_[r][c]);
  for (int c = 0; c < ColCount(); ++c) w->setColumnWidth(c, widths_[c]);
}

}  // namespace framework
