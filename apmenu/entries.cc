/*
 * Holds the menu's table and turns typed digits into an index into it. An entry's number is its
 * place in the table, so moving one changes what the operator types.
 */
#include "apmenu/entries.h"

namespace apmenu {

const std::vector<Entry>& menuEntries() {
  static const std::vector<Entry> entries = {
      {"Vendor maintenance", Action::Start, "MASTERS", 1},
      {"Account set-up", Action::Start, "MASTERS", 4},
      {"Company information", Action::Start, "MASTERS", 5},
      {"Pre-check selection", Action::Start, "PRESELCT", {}},
      {"Check printing", Action::Start, "PAYRUN", {}},
      {"Check register", Action::Start, "PAYLOG", {}},
      {"Voucher report", Action::Start, "VOUCHRPT", {}},
      {"Aged trial balance", Action::Start, "AGING", {}},
      {"Expense distribution report", Action::Start, "DISTRPT", {}},
      {"Vendor profile", Action::Start, "PROFILE", {}},
      {"Post to general ledger", Action::Start, "GLPOST", {}},
      {"Void a recorded check", Action::Start, "CHKVOID", {}},
      {"Voucher entry", Action::Start, "VOUCHENT", {}},
      {"Change the working date", Action::ChangeDate, "", {}},
      {"Change the company", Action::ChangeCompany, "", {}},
      {"Leave the menu", Action::Leave, "", {}},
  };
  return entries;
}

std::optional<int> entryForDigit(int digit, std::optional<int> previous_digit, int entry_count) {
  if (previous_digit) {
    const int number = *previous_digit * 10 + digit;
    // With 16 entries, 1 then 6 gives index 15. 1 then 7 makes 17, which does not exist, so the 7
    // counts alone and gives index 6. A leading 0 never pairs.
    if (*previous_digit > 0 && number <= entry_count) return number - 1;
  }
  // A 0 that completes no number chooses nothing.
  if (digit >= 1 && digit <= entry_count) return digit - 1;
  return std::nullopt;
}

}  // namespace apmenu
