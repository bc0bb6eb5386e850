#pragma once
// The PC character set: what each screen byte looks like, as UTF-8, for the
// terminal and for screen transcripts (the line-drawing bytes become Unicode box
// characters).

#include <cstdint>
#include <string>

namespace console {

// The Unicode code point the byte shows as.
char32_t cp437ToUnicode(uint8_t byte);
std::string utf8(char32_t code_point);

// Bytes of the single-line box.
inline constexpr char kBoxHorizontal = static_cast<char>(196);
inline constexpr char kBoxVertical = static_cast<char>(179);
inline constexpr char kBoxTopLeft = static_cast<char>(218);
inline constexpr char kBoxTopRight = static_cast<char>(191);
inline constexpr char kBoxBottomLeft = static_cast<char>(192);
inline constexpr char kBoxBottomRight = static_cast<char>(217);

}  // namespace console
