#pragma once
// Money is held in whole cents and never in binary floating point. Amounts are
// converted at the record boundary (records/mbf.h) and printed through the report
// formatter; everything in between adds and compares whole numbers.

#include <compare>
#include <cstdint>
#include <cstdlib>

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
  // The amount as a double, for the report formatter and for values the record
  // layouts keep as plain numbers.
  constexpr double toDouble() const { return static_cast<double>(value) / 100.0; }
};

}  // namespace records
