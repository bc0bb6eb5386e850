#include "apmenu/entries.h"

namespace apmenu {

const std::vector<Entry>& menuEntries() {
  static const std::vector<Entry> entries = {
      {"Vendor maintenance", "MASTERS", 1},
      {"Account set-up", "MASTERS", 4},
      {"Company information", "MASTERS", 5},
      {"Pre-check selection", "PRESELCT", {}},
      {"Check printing", "PAYRUN", {}},
      {"Check register", "PAYLOG", {}},
      {"Voucher report", "VOUCHRPT", {}},
      {"Aged trial balance", "AGING", {}},
      {"Expense distribution report", "DISTRPT", {}},
      {"Vendor profile", "PROFILE", {}},
      {"Post to general ledger", "GLPOST", {}},
      {"Leave the menu", "", {}},
  };
  return entries;
}

std::optional<int> entryForDigit(int digit, std::optional<int> previous_digit, int entry_count) {
  if (previous_digit) {
    const int number = *previous_digit * 10 + digit;
    if (*previous_digit > 0 && number <= entry_count) return number - 1;
  }
  if (digit >= 1 && digit <= entry_count) return digit - 1;
  return std::nullopt;
}

}  // namespace apmenu
