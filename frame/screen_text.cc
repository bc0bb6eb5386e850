#include "frame/screen_text.h"

#include <cstdlib>

namespace frame {

void WriteScreenText(ProgramContext& ctx, std::string_view text, int row, int column, uint8_t attr) {
  ctx.console.screen().write(row, column, text, attr);
}

int CentreColumn(std::string_view text, int width) {
  const int column = std::abs(width - static_cast<int>(text.size())) / 2;
  return (width == 80 && column < 1) ? 1 : column;
}

std::string CentredOn(std::string_view text, int width) {
  return std::string(static_cast<size_t>(CentreColumn(text, width)), ' ') + std::string(text);
}

std::string BlanksToLineEnd(const ProgramContext& ctx) {
  const int n = 80 - ctx.console.screen().cursorColumn();
  return std::string(static_cast<size_t>(n > 0 ? n : 0), ' ');
}

void CursorOn(ProgramContext& ctx) { ctx.console.screen().showCursor(true); }
void CursorOff(ProgramContext& ctx) { ctx.console.screen().showCursor(false); }

void Locate(ProgramContext& ctx, int row, int column) { ctx.console.screen().locate(row, column); }

void PrintAtCursor(ProgramContext& ctx, std::string_view text, uint8_t attr) {
  auto& s = ctx.console.screen();
  const uint8_t old = s.colour();
  s.setColour(attr);
  s.print(text);
  s.setColour(old);
}

void PrintAt(ProgramContext& ctx, int row, int column, std::string_view text, uint8_t attr) {
  Locate(ctx, row, column);
  PrintAtCursor(ctx, text, attr);
}

std::string signedNumber(long value) { return (value < 0 ? "-" : " ") + std::to_string(std::labs(value)); }

}  // namespace frame
