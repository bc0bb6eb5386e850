#pragma once
// The key filter: one key from the console, translated to the programs' one-character
// codes. Extended keys become scan code + 69 (F1..F10 are 128..137, cursor up 141,
// left 144, right 146, down 149, Shift-F2 154, Ctrl-F7 169, Alt-F2..F4 174..176,
// Alt-F10 182, Ctrl-Home 188); characters 30 and 31 become 29 and 28; every other
// control character but Backspace, Enter and Ctrl-P is ignored, as are characters
// above 125 and unknown extended keys.

#include <cstdint>
#include <optional>

#include "frame/context.h"

namespace frame {

namespace key {
inline constexpr uint8_t kBackspace = 8, kEnter = 13, kCtrlP = 16, kEsc = 27;
inline constexpr uint8_t kCursorLeftCode = 29, kCursorRightCode = 28;  // characters 30 and 31 folded
inline constexpr uint8_t kF1 = 128, kF10 = 137;
inline constexpr uint8_t kUp = 141, kLeft = 144, kRight = 146, kDown = 149;
inline constexpr uint8_t kShiftF2 = 154, kCtrlF7 = 169, kAltF2 = 174, kAltF3 = 175, kAltF4 = 176;
inline constexpr uint8_t kAltF10 = 182, kCtrlHome = 188;
}  // namespace key

// The translation of one raw key, or nothing when the filter ignores it.
std::optional<uint8_t> translateKey(console::RawKey raw);

uint8_t ReadKey(ProgramContext& ctx);
uint8_t ReadKeyShowingCursor(ProgramContext& ctx);
// A key the operator typed ahead, translated; never waits.
std::optional<uint8_t> LookForKey(ProgramContext& ctx);

}  // namespace frame
