/*
 * Keeps the text screen as one flat array of cells, with two ways to fill it: write() at a given
 * place, and print() at the cursor with wrapping and scrolling.
 */
#include "console/screen.h"

#include <algorithm>

namespace console {

Screen::Screen() { clear(); }

void Screen::clear() { cells_.fill(Cell{}); }

void Screen::write(int row, int column, std::string_view text, uint8_t attr) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  // Rows follow one another in the array, so running past column 80 lands on the next row by
  // itself.
  size_t at = index(row, column);
  for (char c : text) {
    if (at >= cells_.size()) break;
    cells_[at++] = Cell{static_cast<uint8_t>(c), attr};
  }
}

void Screen::locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  wrap_pending_ = false;
}

void Screen::scrollUp() {
  // Moves rows 2 to 24 up by one; row 25 is outside the range.
  std::copy(cells_.begin() + kColumns, cells_.begin() + kScrollRows * kColumns, cells_.begin());
  std::fill(cells_.begin() + (kScrollRows - 1) * kColumns, cells_.begin() + kScrollRows * kColumns, Cell{' ', colour_});
}

// On row 25 the cursor just returns to column 1.
void Screen::newLine() {
  wrap_pending_ = false;
  column_ = 1;
  if (row_ == kScrollRows) scrollUp();
  else if (row_ < kRows) ++row_;
}

void Screen::print(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      newLine();
      continue;
    }
    if (c == '\r') continue;
    // The wrap waits for the next character, so 80 characters followed by a line end move down one
    // row, not two.
    if (wrap_pending_) newLine();
    cells_[index(row_, column_)] = Cell{static_cast<uint8_t>(c), colour_};
    if (column_ == kColumns) wrap_pending_ = true;
    else ++column_;
  }
}

std::string Screen::rowText(int row) const {
  std::string s;
  for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(at(row, c).ch);
  return s;
}

}  // namespace console
