#pragma once
// A key as the PC keyboard delivers it: one character, or an extended key (a zero
// followed by the key's scan code). The frame's key filter translates these into
// the programs' one-character codes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

struct RawKey {
  bool extended = false;
  uint8_t code = 0;  // the character, or the scan code of an extended key

  static constexpr RawKey character(uint8_t c) { return RawKey{false, c}; }
  static constexpr RawKey scan(uint8_t s) { return RawKey{true, s}; }
  friend constexpr bool operator==(RawKey, RawKey) = default;
};

namespace scan {
inline constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
inline constexpr uint8_t kShiftF2 = 85, kCtrlF7 = 100, kAltF2 = 105, kAltF3 = 106, kAltF4 = 107;
inline constexpr uint8_t kAltF10 = 113, kCtrlHome = 119;
}  // namespace scan

inline constexpr RawKey kEnterKey = RawKey::character(13);
inline constexpr RawKey kEscKey = RawKey::character(27);

// The key of a script name such as "Enter", "F10" or "x41"; nothing for an unknown name.
std::optional<RawKey> keyByName(std::string_view name);

}  // namespace console
