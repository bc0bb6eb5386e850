#pragma once
// Money is held in whole cents and never in binary floating point. Amounts are
// converted at the record boundary (records/mbf.h) and printed through the report
// formatter; everything in between adds and compares whole numbers.

#include <compare>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace records {

struct Cents {
  int64_t value = 0;

  constexpr Cents() = default;
  constexpr explicit Cents(int64_t v) : value(v) {}

  friend constexpr Cents operator+(Cents a, Cents b) { return Cents(a.value + b.value); }
  friend constexpr Cents operator-(Cents a, Cents b) { return Cents(a.value - b.value); }
  constexpr Cents operator-() const { return Cents(-value); }
  constexpr Cents& operator+=(Cents b) { value += b.value; return *this; }
  constexpr Cents& operator-=(Cents b) { value -= b.value; return *this; }
  friend constexpr auto operator<=>(Cents a, Cents b) = default;

  constexpr bool isZero() const { return value == 0; }
  constexpr Cents magnitude() const { return Cents(value < 0 ? -value : value); }
  // The amount as a double, for the report formatter and for values the record
  // layouts keep as plain numbers.
  constexpr double toDouble() const { return static_cast<double>(value) / 100.0; }
};

// The money tolerances of the programs' rules, on whole cents. Amounts are rounded
// to cents as they are read, so a tolerance below a cent is no tolerance at all:
// "below 0.005" and "below 0.01" both mean zero cents, "above 0.005" means one
// cent or more, "above 0.01" two cents or more.

// |a - b| < 0.005 (and equally <= 0.005): the same amount to the cent.
constexpr bool withinHalfCent(Cents a, Cents b) { return a == b; }
// |a - b| <= 0.01: at most one cent apart.
constexpr bool withinCent(Cents a, Cents b) { return (a - b).magnitude() <= Cents(1); }
// |x| > 0.005, "differs from zero by more than 0.005": any cent at all.
constexpr bool differsFromZero(Cents x) { return !x.isZero(); }
// |x| > 0.01: two cents or more.
constexpr bool exceedsCent(Cents x) { return x.magnitude() > Cents(1); }

// An amount as the operator types it: blanks anywhere are ignored, then an
// optional sign, digits with at most one decimal point; reading stops at the
// first other character, as the programs read typed numbers ("12.5" is 12.50,
// "1 2" is 12.00, "12AB" is 12.00, "" and "AB" are 0). Digits past the cents round
// half away from zero ("0.005" is 0.01, "-0.005" is -0.01). Throws
// std::out_of_range for more than 15 digits before the point.
Cents parseTypedAmount(std::string_view typed);

}  // namespace records
