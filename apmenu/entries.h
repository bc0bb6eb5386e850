#pragma once
// The menu's entries: what each one does, and how typed numbers choose one.

#include <optional>
#include <string>
#include <vector>

namespace apmenu {

enum class Action {
  Start,          // start `program` and wait for it
  ChangeDate,     // the working date of the rest of the session
  ChangeCompany,  // the company of the rest of the session
  Leave,
};

struct Entry {
  std::string label;
  Action action = Action::Start;
  std::string program;                // the program an entry of Action::Start starts
  std::optional<int> masters_screen;  // the MASTERS screen this entry opens
};

// The maintenance screens, the programs of the payment cycle and the reports in
// menu order, then the session's date and company; the last entry leaves the menu.
const std::vector<Entry>& menuEntries();

// The entry (0-based) a typed digit chooses: with the digit typed just before it,
// the two make one number when that entry exists ("1" "1" is entry 11), else the
// digit alone. Nothing for a number without an entry.
std::optional<int> entryForDigit(int digit, std::optional<int> previous_digit, int entry_count);

}  // namespace apmenu
