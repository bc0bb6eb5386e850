/*
 * Filters raw console keys into the one-byte codes the programs work with: translateKey judges one
 * key, and the readers below call it until a key is accepted or, for LookForKey, none is left.
 */
#include "frame/keyboard.h"

#include "frame/screen_text.h"

namespace frame {

std::optional<uint8_t> translateKey(console::RawKey raw) {
  if (!raw.extended) {
    const uint8_t c = raw.code;
    if (c < 27 && c != key::kBackspace && c != key::kEnter && c != key::kCtrlP) return std::nullopt;
    if (c > 125) return std::nullopt;
    if (c == 30) return 29;
    if (c == 31) return 28;
    return c;
  }
  const uint8_t s = raw.code;
  switch (s) {
    case 100: case 105: case 106: case 107: case 113: case 119:
    case 72: case 75: case 77: case 80: case 85:
      // The largest scan code accepted is 119, so the sum ends at 188 and fits a byte.
      return static_cast<uint8_t>(s + 69);
    default:
      if (s >= 59 && s <= 68) return static_cast<uint8_t>(s + 69);
      return std::nullopt;
  }
}

uint8_t ReadKey(ProgramContext& ctx) {
  for (;;)
    if (auto k = translateKey(ctx.console.waitKey())) return *k;
}

uint8_t ReadKeyShowingCursor(ProgramContext& ctx) {
  CursorOn(ctx.screen());
  return ReadKey(ctx);
}

std::optional<uint8_t> LookForKey(ProgramContext& ctx) {
  while (auto raw = ctx.console.pollKey())
    if (auto k = translateKey(*raw)) return k;
  return std::nullopt;
}

}  // namespace frame
