#pragma once
// The 80x25 text screen as the programs see it: a cell per position holding one
// character byte and one PC colour attribute, a cursor, and the colour that
// printing at the cursor uses. Backends show this buffer; tests compare its rows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int kRows = 25;
// Rows 1 to kScrollRows scroll; the status row below them stays put.
inline constexpr int kScrollRows = 24;
inline constexpr int kColumns = 80;

// PC attribute byte of a colour pair: foreground 0..15 (+16 blinking), background 0..7.
constexpr uint8_t attribute(int foreground, int background) {
  return static_cast<uint8_t>(((foreground & 16) * 8) + (foreground & 15) + background * 16);
}
inline constexpr uint8_t kNormal = attribute(7, 0);
inline constexpr uint8_t kReverse = attribute(0, 7);
inline constexpr uint8_t kBright = attribute(15, 0);
inline constexpr uint8_t kBlinkingBright = attribute(31, 0);

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kNormal;
};

class Screen {
 public:
  Screen();

  // Puts the text at (row, column), 1-based, continuing on the next row past
  // column 80 and stopping at the end of the screen; the cursor does not move.
  void write(int row, int column, std::string_view text, uint8_t attr);
  void clear();  // every cell blank in normal colour

  // Printing at the cursor, in the current colour: text goes on at the cursor,
  // wraps past column 80, and a line end moves to column 1 of the next row. Rows 1
  // to 24 scroll; row 25 stays put, as the status line lives there.
  void print(std::string_view text);
  void newLine();
  void locate(int row, int column);
  void setColour(uint8_t attr) { colour_ = attr; }
  uint8_t colour() const { return colour_; }

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursor_visible_; }
  void showCursor(bool on) { cursor_visible_ = on; }

  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  // A row's 80 character bytes.
  std::string rowText(int row) const;

 private:
  static size_t index(int row, int column) { return static_cast<size_t>((row - 1) * kColumns + (column - 1)); }
  void scrollUp();

  std::array<Cell, kRows * kColumns> cells_;
  int row_ = 1, column_ = 1;
  bool wrap_pending_ = false;  // the last print filled column 80
  bool cursor_visible_ = true;
  uint8_t colour_ = kNormal;
};

}  // namespace console
