/*
 * Turns a stored invoice date into an age in days and a column from 0 to 3. AgeOfInvoice puts the
 * date in its shown form, gets a day number from DayNumberBy and subtracts it from the caller's
 * as-of day, which must be counted on the same 365-day scale. No state is kept between calls.
 */
#include "frame/aging.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "frame/dates.h"
#include "records/numbers.h"

namespace frame {

namespace {

constexpr std::array<int, 14> kDaysBeforeMonth = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 0};

// Each part of a date read as the programs read a typed number ("0 5" is 5).
int partOf(const std::string& text) { return static_cast<int>(records::numericValue(text)); }

}  // namespace

AgingLimits AgingLimitsOf(const CompanyHeadings& company) {
  return {company.AgingPeriod1Thru, company.AgingPeriod2Thru, company.AgingPeriod3Thru};
}

int AgeBucket(long age, const AgingLimits& limits) {
  if (age > limits.period3) return 3;
  if (age > limits.period2) return 2;
  if (age > limits.period1) return 1;
  return 0;
}

std::optional<long> DayNumberBy(const std::string& d, MonthTable table) {
  // Eight characters keep the three substr calls in range; the separators at positions 2 and 5 are
  // never looked at.
  if (d.size() < 8) return std::nullopt;
  const int month = partOf(d.substr(0, 2));
  const int last = table == MonthTable::ThroughDecember ? 12 : 13;
  if (month < 0 || month > last) return std::nullopt;
  const int day = partOf(d.substr(3, 2));
  const int year = partOf(d.substr(6, 2));
  // Day and year are not range-checked: 02/31/89 gives 31 + 31 + 32485 = 32547, the same number as
  // 03/03/89.
  return kDaysBeforeMonth[static_cast<size_t>(month)] + day + static_cast<long>(year) * 365;
}

InvoiceAge AgeOfInvoice(const std::string& stored_date, long as_of_day, const AgingLimits& limits, MonthTable table) {
  const std::optional<long> day = DayNumberBy(storedToShown(stored_date), table);
  if (!day) return {.days = 0, .bucket = 0, .bad_date = true};
  const long age = as_of_day - *day;
  return {.days = age, .bucket = AgeBucket(age, limits), .bad_date = false};
}

VoucherDamage AgingDamage(VoucherDamage damage) {
  std::erase(damage.fields, "InvoiceDate");
  return damage;
}

std::string AgeLimitText(int days) {
  std::string text = (days < 0 ? "-" : " ") + std::to_string(std::labs(days));
  // The test keeps the unsigned subtraction from wrapping on longer texts.
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

}  // namespace frame
