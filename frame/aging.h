#pragma once
// The aging of open payables that the aged trial balance and the vendor profile
// share: a stored date's day number by a month table, the age of an invoice as of a
// day, and the age column it falls in by the company's three period limits.

#include <optional>
#include <string>

#include "frame/loaders.h"

namespace frame {

// The last day of the current period, of period 2 and of period 3.
struct AgingLimits {
  int period1 = 0, period2 = 0, period3 = 0;
};
AgingLimits AgingLimitsOf(const CompanyHeadings& company);

// Column 3 past the third limit, 2 past the second, 1 past the first, else 0
// (current; ages below zero too).
int AgeBucket(long age, const AgingLimits& limits);

// The month tables of the two programs: the trial balance's covers months 0 to 12,
// the profile's 0 to 13 (months 0 and 13 count no days before them).
enum class MonthTable { ThroughDecember, ThroughThirteen };

// MM/DD/YY -> two-digit year x 365 + the days before the month + the day, without
// leap days. Nothing when the month lies outside the table: such a date has no day
// number, and reading the table past its end would make one up.
std::optional<long> DayNumberBy(const std::string& mm_dd_yy, MonthTable table);

struct InvoiceAge {
  long days = 0;
  int bucket = 0;
  bool bad_date = false;  // a month outside the table: aged as current so it still counts
};
// The age of an invoice dated `stored_date` (YYMMDD) as of the day `as_of_day`.
InvoiceAge AgeOfInvoice(const std::string& stored_date, long as_of_day, const AgingLimits& limits, MonthTable table);

// The damage the voucher loader names that leaves a voucher out of an aging: all of
// it but the invoice date, which the aging reads by its own month table and
// AgeOfInvoice ages as current, marked, when the table cannot place its month.
VoucherDamage AgingDamage(VoucherDamage damage);

// A limit as the column headings print it: the number with its sign place (a blank
// when not negative), padded on the left to three characters.
std::string AgeLimitText(int days);

}  // namespace frame
