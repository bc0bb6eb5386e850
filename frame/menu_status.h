#pragma once
// A line a program leaves for the system menu's status line: the totals of a run
// that ends without waiting for a key, so the operator still reads them when the
// menu shows again. The menu names a file for it in AP_MENU_STATUS for each program
// it starts.

#include <optional>
#include <string>

namespace frame {

inline constexpr const char* kMenuStatusVariable = "AP_MENU_STATUS";

// Leaves the line for the menu. False when no menu started this program.
bool HandStatusToMenu(const std::string& line);

// The line the program left in `file`, if it left one.
std::optional<std::string> StatusHandedBack(const std::string& file);

}  // namespace frame
