#pragma once
// Numbers and text formatted as the reports and checks print them, compatible with
// BASIC's PRINT USING masks: digit positions "#", a decimal point, a comma left of
// the point for thousands separators (itself a digit position), leading "**"
// (asterisk fill), "$$" (floating dollar) and "**$", leading or trailing "+",
// trailing "-", and string fields "!" (first character), "\  \" (two characters
// plus one per blank between) and "&" (the whole text). A negative number without
// a sign in its mask puts its minus sign in a digit position; a number too wide
// for its field is printed whole after a "%". "_" prints the next mask character
// as it is; any other character is printed as it stands.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/money.h"

namespace frame {

using UsingValue = std::variant<double, records::Cents, std::string>;

// Formats the values through the mask, reusing it from the start when there are
// more values than fields and stopping at the first field without a value.
// Throws std::invalid_argument when a value's kind does not match its field.
std::string printUsing(std::string_view mask, const std::vector<UsingValue>& values);

// A number as a plain PRINT writes it: a blank or "-" for the sign, the digits
// (up to 16 significant, no leading zero before the point), a trailing blank.
std::string printNumber(double value);

}  // namespace frame
