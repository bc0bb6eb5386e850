// keytest: shows the code the key filter gives for each key pressed, so an
// administrator can check that a terminal sends the function, cursor, shifted,
// control and alt keys the programs use. Esc twice in a row ends it.

#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program.h"
#include "frame/screen_text.h"

namespace {

void showKeys(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.title = true});
  frame::ShowMessage(ctx, {.text = "Press keys to see their codes; Esc twice to end.", .row = 4, .column = 1});
  int row = 6;
  uint8_t previous = 0;
  for (;;) {
    frame::CursorOff(ctx.screen());
    const uint8_t k = frame::ReadKey(ctx);
    if (row > 23) {
      for (int r = 6; r <= 23; ++r) frame::WriteScreenText(ctx.screen(), std::string(80, ' '), r, 1, console::kNormal);
      row = 6;
    }
    frame::WriteScreenText(ctx.screen(), "key code" + frame::signedNumber(k), row++, 1, console::kBright);
    if (k == frame::key::kEsc && previous == frame::key::kEsc) return;
    previous = k;
  }
}

}  // namespace

int main() { return frame::runMain({.name = "keytest", .title = " Key Test ", .dialogue = showKeys}); }
