#pragma once
// The fast screen writer and the helpers that place text: a string with one colour
// at a row and column, centring, and the blanks that clear the rest of a line.

#include <string>
#include <string_view>

#include "console/screen.h"

namespace frame {

void WriteScreenText(console::Screen& screen, std::string_view text, int row, int column, uint8_t attr);
// int(|width - length| / 2); on the screen (width 80) a result below 1 is 1.
int CentreColumn(std::string_view text, int width);
// The text preceded by the CentreColumn blanks that centre it on a report of `width`
// columns, as report headings are printed.
std::string CentredOn(std::string_view text, int width);
// 80 minus the cursor column, in blanks.
std::string BlanksToLineEnd(const console::Screen& screen);
void CursorOn(console::Screen& screen);
void CursorOff(console::Screen& screen);
// Printing at the cursor for programs that draw their own forms.
void Locate(console::Screen& screen, int row, int column);
void PrintAtCursor(console::Screen& screen, std::string_view text, uint8_t attr);
// The same, at a row and column.
void PrintAt(console::Screen& screen, int row, int column, std::string_view text, uint8_t attr = console::kNormal);
// A number as BASIC prints it in text: a blank or "-" for the sign, then the digits.
std::string signedNumber(long value);

}  // namespace frame
