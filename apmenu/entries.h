#pragma once
// The menu's entries: what each one starts, and how typed numbers choose one.

#include <optional>
#include <string>
#include <vector>

namespace apmenu {

struct Entry {
  std::string label;
  std::string program;             // "" for the entry that leaves the menu
  std::optional<int> masters_screen;  // the MASTERS screen this entry opens
};

// The programs of the payment cycle, the reports and the maintenance screens, in
// menu order; the last entry leaves the menu.
const std::vector<Entry>& menuEntries();

// The entry (0-based) a typed digit chooses: with the digit typed just before it,
// the two make one number when that entry exists ("1" "1" is entry 11), else the
// digit alone. Nothing for a number without an entry.
std::optional<int> entryForDigit(int digit, std::optional<int> previous_digit, int entry_count);

}  // namespace apmenu
