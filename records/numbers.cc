#include "records/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace records {

double numericValue(std::string_view text) {
  double value = 0, scale = 0;
  bool negative = false, started = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (!started && (c == '-' || c == '+')) {
      negative = c == '-';
      started = true;
      continue;
    }
    if (c == '.' && scale == 0) {
      scale = 1;
      started = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    started = true;
    if (scale == 0) {
      value = value * 10 + (c - '0');
    } else {
      scale /= 10;
      value += (c - '0') * scale;
    }
  }
  return negative ? -value : value;
}

std::string ZeroFill(std::string_view text, int width) {
  // Digits alone, as account numbers are stored, come out as the general rule
  // below gives them, without the detour through a double.
  if (width >= 1 && width <= 10 && text.size() <= 10 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::string digits(10 - text.size(), '0');
    digits += text;
    return digits.substr(10 - static_cast<size_t>(width));
  }
  const double shifted = numericValue(text) + 1e10;
  char buffer[64];
  // The shortest form that keeps the value, as a number is written out in text.
  std::snprintf(buffer, sizeof buffer, "%.15g", shifted);
  std::string digits(buffer);
  if (static_cast<int>(digits.size()) <= width) return digits;
  return digits.substr(digits.size() - static_cast<size_t>(width));
}

double RoundToCents(double value, double unit) {
  const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
  return std::trunc(value * unit + sign * 0.5) / unit;
}

std::string normaliseVendorKey(std::string_view typed) {
  std::string key(typed.substr(0, 5));
  bool numeric = false, other = false;
  for (char c : key) {
    if (c >= '0' && c <= '9') numeric = true;
    else if (c != ' ') other = true;
  }
  if (numeric && !other) return ZeroFill(key, 5);
  key.resize(5, ' ');
  return key;
}

}  // namespace records
