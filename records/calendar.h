#pragma once
// The calendar the programs accept: the clock they were written for reads two year
// digits as 19YY and knows no year before 1980, so a day is valid when it exists in
// its month of such a year (February 29 only in leap years).

namespace records {

// `year` is the two-digit year as the programs keep it (80 is 1980).
bool isCalendarDay(int month, int day, int year);

}  // namespace records
