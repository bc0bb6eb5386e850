/*
 * Judges the text of one form field and returns the message to show, or nothing when the text may
 * stay. Trailing blanks are dropped before each test, so text padded to its field's width passes;
 * a leading blank is refused except in a day count, which may stand to the right.
 */
#include "masters/field_checks.h"

#include <algorithm>

namespace masters {

namespace {

// The text up to its last non-blank character.
std::string_view trimmed(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// True for empty text as well, which lets blank fields through; wholeDays, which needs a number,
// tests for empty itself.
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Refusal checkCashAccount(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.empty() || (t.size() == 1 && t[0] >= '1' && t[0] <= '4')) return std::nullopt;
  return "Cash Account must be 1 to 4 (blank is 1).";
}

Refusal checkYesNo(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t == "Y" || t == "y" || t == "N" || t == "n") return std::nullopt;
  return "Please answer Y or N.";
}

Refusal checkZip(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (allDigits(t) && (t.empty() || t.size() == 5 || t.size() == 9)) return std::nullopt;
  return "Zip Code must be 5 or 9 digits.";
}

Refusal checkPhonePart(std::string_view text) {
  if (allDigits(trimmed(text))) return std::nullopt;
  return "Telephone numbers are digits only.";
}

Refusal checkAccountDigits(std::string_view text) {
  if (allDigits(trimmed(text))) return std::nullopt;
  return "Account numbers are digits only.";
}

std::optional<long> wholeDays(std::string_view text) {
  std::string_view t = trimmed(text);
  // On empty text the search gives npos; the minimum turns that into 0, so remove_prefix stays
  // within the text.
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  if (t.empty() || !allDigits(t)) return std::nullopt;
  long days = 0;
  // There is no overflow test: the three-character Thru fields reach 999 at most.
  for (const char c : t) days = days * 10 + (c - '0');
  return days;
}

Refusal checkAgingThru(std::string_view text, std::optional<long> previous) {
  const auto days = wholeDays(text);
  if (!days) return "Aging days must be a whole number.";
  // Equal limits are refused too: after 30, 31 is the lowest accepted.
  if (previous && *days <= *previous) return "Each period must end after the one before it.";
  return std::nullopt;
}

}  // namespace masters
