#pragma once
// Number helpers shared by every program: the zero-filled form of typed keys and
// numbers, the cents rounding of computed values, and the numeric reading of text.

#include <string>
#include <string_view>

namespace records {

// The numeric value of a text as the programs read typed numbers: blanks are
// ignored, an optional sign, digits and one decimal point; reading stops at the
// first other character ("1 2" is 12, "12AB" is 12, "AB" is 0).
double numericValue(std::string_view text);

// The numeric value of `text` zero-filled on the left to `width` characters: the
// value plus 10^10 written out, keeping the rightmost `width` characters
// (ZeroFill("12", 5) = "00012").
std::string ZeroFill(std::string_view text, int width);

// `value` rounded half away from zero to a multiple of 1/unit
// (RoundToCents(2.345, 100) = 2.35, RoundToCents(-2.345, 100) = -2.35).
double RoundToCents(double value, double unit);

// A typed vendor key as it is stored: a key of digits and blanks only becomes its
// value zero-filled to 5; any other key is left-justified and blank-padded.
std::string normaliseVendorKey(std::string_view typed);

}  // namespace records
