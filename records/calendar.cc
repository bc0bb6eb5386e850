/*
 * Tests a day against a table of month lengths, with one day added for February in a leap year:
 * 2/29/84 passes and 2/29/85 fails.
 */
#include "records/calendar.h"

namespace records {

namespace {
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

bool isCalendarDay(int month, int day, int year) {
  if (year < 80 || year > 99 || month < 1 || month > 12 || day < 1) return false;
  const int full_year = 1900 + year;
  const bool leap = full_year % 4 == 0 && (full_year % 100 != 0 || full_year % 400 == 0);
  return day <= kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace records
