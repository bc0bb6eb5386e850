/*
 * Draws messages at a checked position in colours built from flags, and runs a small line editor
 * for short answers. Both message routines replace a row outside the screen with 13 and a column
 * outside it with the centred one. Clearing comes before drawing, and the answer loop comes last
 * because it works from the final row and column.
 */
#include "frame/message.h"

#include "frame/keyboard.h"
#include "frame/screen_text.h"

namespace frame {

void ShowTitle(ProgramContext& ctx) { ShowMessage(ctx, Message{.title = true}); }

std::string ShowMessage(ProgramContext& ctx, const Message& m) {
  auto& screen = ctx.console.screen();
  // 2000 blanks fill 25 rows of 80 columns.
  if (m.clear || m.title) screen.write(1, 1, std::string(2000, ' '), console::kNormal);
  if (m.title) {
    WriteScreenText(ctx.screen(), ctx.ScreenTitle, 1, CentreColumn(ctx.ScreenTitle, 80), console::kReverse);
    WriteScreenText(ctx.screen(), ctx.WorkingDate, 2, 35, console::kNormal);
  }
  int foreground = m.reverse ? 0 : 7;
  const int background = m.reverse ? 7 : 0;
  // Blink alone takes the foreground from 7 to 31.
  if (m.blink) foreground += 24;
  if (m.bright) foreground += 8;
  const uint8_t attr = console::attribute(foreground, background);

  // The answer's length counts towards the centring, but only m.text is drawn.
  const std::string padded = m.text + std::string(static_cast<size_t>(std::max(m.input_length, 0)), ' ');
  int row = m.row, column = m.column;
  if (m.centre) {
    column = CentreColumn(padded, 80);
    row = 13;
  }
  if (row < 1 || row > 25) row = 13;
  if (column < 1 || column > 80) column = CentreColumn(padded, 80);
  if (m.text.empty()) return "";

  WriteScreenText(ctx.screen(), m.text, row, column, attr);
  // The answer field takes the message's colours only in reverse video.
  const uint8_t field_attr = m.reverse ? attr : console::kNormal;
  if (m.input_length <= 0) {
    CursorOff(ctx.screen());
    return "";
  }
  const int n = m.input_length;
  // "Code:" at column 5 fills columns 5 to 9, two blanks follow, and the first dot is at 5 + 5 + 2
  // = 12.
  const int field = column + static_cast<int>(m.text.size()) + 2;
  PrintAt(ctx.screen(), row, column + static_cast<int>(m.text.size()), "  " + std::string(static_cast<size_t>(n), '.'),
          field_attr);
  // Blanks, so that moving right over untouched dots answers with blanks and not with dots.
  std::string buffer(static_cast<size_t>(n), ' ');
  // Both the cursor's offset in the field and the length of the answer; it stays within 0..n.
  int p = 0;
  Locate(ctx.screen(), row, field);
  CursorOn(ctx.screen());
  uint8_t ending = 0;
  for (;;) {
    const uint8_t k = ReadKey(ctx);
    if (k == key::kEsc) {
      p = 0;
      ending = k;
      break;
    }
    if (k == key::kEnter || (k >= key::kF1 && k <= key::kF10)) {
      ending = k;
      break;
    }
    if (k == key::kRight) {
      if (p < n) Locate(ctx.screen(), row, field + ++p);
    } else if (k == key::kLeft || k == key::kBackspace) {
      // Nothing is erased: the character stays in the buffer, and moving right again takes it back
      // into the answer.
      if (p > 0) Locate(ctx.screen(), row, field + --p);
    } else if (k >= 32 && k <= 125) {
      if (p == n) continue;
      PrintAtCursor(ctx.screen(), std::string(1, static_cast<char>(k)), field_attr);
      buffer[static_cast<size_t>(p++)] = static_cast<char>(k);
      Locate(ctx.screen(), row, field + p);
    }
  }
  return p == 0 ? std::string(1, static_cast<char>(ending)) : buffer.substr(0, static_cast<size_t>(p));
}

uint8_t ShowOldMessage(ProgramContext& ctx, const AttentionMessage& m) {
  auto& screen = ctx.console.screen();
  // Attention uses fixed places and colours and returns from here, so the other flags, row and
  // column have no effect.
  if (m.attention) {
    ctx.console.beep();
    for (int r = 18; r <= 25; ++r) screen.write(r, 1, std::string(80, ' '), console::kNormal);
    WriteScreenText(ctx.screen(), m.text, 20, CentreColumn(m.text, 80), console::kBright);
    const std::string company = "Property/Company " + ctx.CurrentCompany;
    WriteScreenText(ctx.screen(), company, 18, CentreColumn(company, 80), console::kBright);
    CursorOff(ctx.screen());
    return ctx.console.waitKey().code;
  }
  if (m.clear) screen.clear();
  int foreground = m.reverse ? 0 : 7;
  if (m.blink) foreground += 24;
  if (m.bright) foreground += 8;
  const uint8_t attr = console::attribute(foreground, m.reverse ? 7 : 0);
  int row = (m.centre || m.row < 1 || m.row > 25) ? 13 : m.row;
  int column = (m.centre || m.column < 1 || m.column > 80) ? CentreColumn(m.text, 80) : m.column;
  WriteScreenText(ctx.screen(), m.text, row, column, attr);
  return m.wait ? ctx.console.waitKey().code : 0;
}

}  // namespace frame
