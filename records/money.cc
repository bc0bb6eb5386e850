/*
 * Reads a typed amount in one pass, gathering whole units and cents as separate integers so that
 * no binary fraction arises. The sign is applied last, which makes the rounding symmetric about
 * zero.
 */
#include "records/money.h"

#include <stdexcept>

namespace records {

Cents parseTypedAmount(std::string_view typed) {
  int64_t whole = 0, cents = 0;
  int whole_digits = 0, decimals = 0;
  bool negative = false, started = false, point = false, round_up = false;
  for (char c : typed) {
    if (c == ' ') continue;
    if (!started && (c == '-' || c == '+')) {
      negative = c == '-';
      started = true;
      continue;
    }
    if (c == '.' && !point) {
      point = started = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    started = true;
    const int digit = c - '0';
    if (!point) {
      if (whole == 0 && digit == 0) continue;  // leading zeros count for nothing
      // Fifteen digits keep whole * 100 below 10^17, well inside 64 bits.
      if (++whole_digits > 15) throw std::out_of_range("typed amount has more than 15 digits before the point");
      whole = whole * 10 + digit;
    } else if (++decimals <= 2) {
      cents = cents * 10 + digit;
    } else if (decimals == 3) {
      round_up = digit >= 5;  // half away from zero: the third decimal decides
    }
  }
  if (decimals == 1) cents *= 10;
  // The round-up may carry into the units: "1.999" gives 100 + 99 + 1 = 200.
  const int64_t value = whole * 100 + cents + (round_up ? 1 : 0);
  return Cents(negative ? -value : value);
}

}  // namespace records
