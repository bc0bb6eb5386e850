#pragma once
// What the set-up screens refuse at the field, because the programs that read the
// record would take it for something else without a word: a cash account outside 1
// to 4 is paid from account 1, aging limits that are no whole numbers or do not rise
// age everything over, a Y/N answer that is neither is read as N. Each check gives
// the message for the message row, or nothing when the text may be kept.

#include <optional>
#include <string>
#include <string_view>

namespace masters {

using Refusal = std::optional<std::string>;

// A vendor's cash account: "1" to "4", or blank (read as 1).
Refusal checkCashAccount(std::string_view text);
// Y or N, in either case.
Refusal checkYesNo(std::string_view text);
// A zip code of 5 or 9 digits, or none.
Refusal checkZip(std::string_view text);
// A part of a telephone number: digits, or none.
Refusal checkPhonePart(std::string_view text);
// An account or sub-account number: digits, or none.
Refusal checkAccountDigits(std::string_view text);
// The "Thru" of an aging period: a whole number of days above `previous`, the Thru
// of the period before it (nothing for the first period).
Refusal checkAgingThru(std::string_view text, std::optional<long> previous);

// The whole number of days a "Thru" field holds, or nothing.
std::optional<long> wholeDays(std::string_view text);

}  // namespace masters
