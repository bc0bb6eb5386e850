#pragma once
// Dates as the operator types them (MMDDYY) and as the records keep them (YYMMDD):
// the date prompt's check against the calendar, the fix-up of stored dates, and the
// day count of aging.

#include <string>

#include "frame/context.h"

namespace frame {

// What a bare Enter at a date prompt gives.
enum class BareEnter {
  NoLimit,      // "99/99/99", shown in the field
  DefaultDate,  // the default date, checked and shown like a typed one
};

struct DateAnswer {
  std::string answer;  // MM/DD/YY, or Esc (character 27) unchanged
  bool invalid = false;
};

// Checks and formats the answer of a date prompt shown with an answer field of 6
// at (row, column) with a prompt of `prompt_length` characters. An invalid date is
// reported below the prompt; the caller asks again.
DateAnswer AskDate(ProgramContext& ctx, const std::string& answer, int row, int column, int prompt_length,
                   BareEnter bare_enter, const std::string& default_date = "");

// A real calendar day in 1980..1999: month 01..12, a day of that month, February 29
// only in leap years. `mmddyy` is six characters.
bool isCalendarDate(const std::string& mmddyy);

// A stored YYMMDD date with a blank in the tens of the month (and a first character
// that is not blank) gets a "0" there.
std::string FixStoredDate(std::string date);
void FixStoredDateInPlace(std::string& date);
// MM/DD/YY -> days, counting no leap days (0 for a month outside 0..12; see aging.h).
long DayNumber(const std::string& mmddyy_with_slashes);
// Removes trailing blanks; a text that is all blanks is left as it is.
std::string TrimRight(const std::string& text);
// The time of day HH:MM:SS that run stamps carry: the settings' `time` when it is
// set (reproducible runs), else the clock's.
std::string TimeOfDay(const ProgramContext& ctx);
// YYMMDD <-> MM/DD/YY.
std::string storedToShown(const std::string& yymmdd);
std::string shownToStored(const std::string& mm_dd_yy);

}  // namespace frame
