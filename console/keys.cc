/*
 * Turns the key names used in scripts into RawKey values, trying a fixed table first, then
 * function keys, then two-digit hexadecimal codes. Names are case-sensitive, and an unknown one
 * gives an empty result, not an error.
 */
#include "console/keys.h"

#include <cctype>
#include <map>

namespace console {

std::optional<RawKey> keyByName(std::string_view name) {
  // The transparent comparator lets find() take the string_view without building a string.
  static const std::map<std::string, RawKey, std::less<>> kNames = {
      {"Enter", RawKey::character(13)},      {"Esc", RawKey::character(27)},
      {"Tab", RawKey::character(9)},         {"Bksp", RawKey::character(8)},
      {"Ctrl-P", RawKey::character(16)},     {"lt", RawKey::character('<')},
      {"Up", RawKey::scan(scan::kUp)},       {"Down", RawKey::scan(scan::kDown)},
      {"Left", RawKey::scan(scan::kLeft)},   {"Right", RawKey::scan(scan::kRight)},
      {"Shift-F2", RawKey::scan(scan::kShiftF2)}, {"Ctrl-F7", RawKey::scan(scan::kCtrlF7)},
      {"Alt-F2", RawKey::scan(scan::kAltF2)},     {"Alt-F3", RawKey::scan(scan::kAltF3)},
      {"Alt-F4", RawKey::scan(scan::kAltF4)},     {"Alt-F10", RawKey::scan(scan::kAltF10)},
      {"Ctrl-Home", RawKey::scan(scan::kCtrlHome)},
  };
  if (auto it = kNames.find(name); it != kNames.end()) return it->second;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::stoi(std::string(name.substr(1)));
    // Comparing the number's text with the input refuses forms that stoi accepts: "F01" reads as 1
    // but is not "1", and "F1x" stops at the x. F10 gives 59 + 9 = 68.
    if (n >= 1 && n <= 10 && std::to_string(n) == name.substr(1)) return RawKey::scan(static_cast<uint8_t>(scan::kF1 + n - 1));
  }
  // Exactly two hex digits, so "x41" is character 65, the letter A.
  if (name.size() == 3 && name[0] == 'x' && std::isxdigit(static_cast<unsigned char>(name[1])) &&
      std::isxdigit(static_cast<unsigned char>(name[2])))
    return RawKey::character(static_cast<uint8_t>(std::stoi(std::string(name.substr(1)), nullptr, 16)));
  return std::nullopt;
}

}  // namespace console
