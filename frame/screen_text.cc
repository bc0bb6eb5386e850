/*
 * Places text on the console screen, at a given position or at the cursor, and works out the
 * blanks that centre text or clear a line.
 */
#include "frame/screen_text.h"

#include <cstdlib>

namespace frame {

void WriteScreenText(console::Screen& screen, std::string_view text, int row, int column, uint8_t attr) {
  screen.write(row, column, text, attr);
}

int CentreColumn(std::string_view text, int width) {
  // Text longer than the width still gives a positive column: 90 characters on 80 give 5.
  const int column = std::abs(width - static_cast<int>(text.size())) / 2;
  return (width == 80 && column < 1) ? 1 : column;
}

std::string CentredOn(std::string_view text, int width) {
  return std::string(static_cast<size_t>(CentreColumn(text, width)), ' ') + std::string(text);
}

std::string BlanksToLineEnd(const console::Screen& screen) {
  // From column 1 this gives 79 blanks, and past column 80 none, since a negative count would
  // become a huge size_t.
  const int n = 80 - screen.cursorColumn();
  return std::string(static_cast<size_t>(n > 0 ? n : 0), ' ');
}

void CursorOn(console::Screen& screen) { screen.showCursor(true); }
void CursorOff(console::Screen& screen) { screen.showCursor(false); }

void Locate(console::Screen& screen, int row, int column) { screen.locate(row, column); }

void PrintAtCursor(console::Screen& screen, std::string_view text, uint8_t attr) {
  // The screen's colour is put back afterwards, so later prints keep theirs.
  const uint8_t old = screen.colour();
  screen.setColour(attr);
  screen.print(text);
  screen.setColour(old);
}

void PrintAt(console::Screen& screen, int row, int column, std::string_view text, uint8_t attr) {
  Locate(screen, row, column);
  PrintAtCursor(screen, text, attr);
}

std::string signedNumber(long value) { return (value < 0 ? "-" : " ") + std::to_string(std::labs(value)); }

}  // namespace frame
