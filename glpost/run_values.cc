/*
 * Turns the settings into run values and does the date and time-of-day arithmetic of a run. Dates
 * and stamps are fixed-width text: each function checks the form first, computes on plain numbers
 * and writes two-digit parts back. Input of the wrong form gives nothing or comes back unchanged.
 */
#include "glpost/run_values.h"

#include <cctype>

#include "frame/dates.h"

namespace glpost {

RunValues fromParameters(const settings::GlpostRun& run) {
  RunValues v;
  // Account 2 becomes '2', while 0 stays the null character, which tests as false where the
  // selection is used.
  v.cash_selection = run.cash_account == 0 ? 0 : static_cast<char>('0' + run.cash_account);
  v.cut_off = run.all_dates ? "999999" : run.posting_date;
  v.summary_date = run.posting_date;
  v.detail_expenses = run.expense_mode == 1;
  v.payments_per_part = run.payment_mode == 1;
  return v;
}

namespace {

int twoDigits(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

std::string two(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

}  // namespace

std::optional<std::string> previousPeriodEnd(std::string_view period_end) {
  if (period_end.size() != 6) return std::nullopt;
  for (char c : period_end)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  int month = twoDigits(period_end, 0), day = twoDigits(period_end, 2), year = twoDigits(period_end, 4);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 80) return std::nullopt;
  if (--month == 0) {
    month = 12;
    --year;
  }
  // At most four days are tried: from 31 March, 31, 30 and 29 February fail in 1989 and 28 is
  // taken.
  for (int lowered = 0; lowered <= 3; ++lowered, --day) {
    if (frame::isCalendarDate(two(month) + two(day) + two(year))) return two(year) + two(month) + two(day);
  }
  return std::nullopt;
}

std::optional<int> secondOfDay(std::string_view stamp) {
  if (stamp.size() != 8 || stamp[2] != ':' || stamp[5] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (!std::isdigit(static_cast<unsigned char>(stamp[i]))) return std::nullopt;
  const int h = twoDigits(stamp, 0), m = twoDigits(stamp, 3), sec = twoDigits(stamp, 6);
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return h * 3600 + m * 60 + sec;
}

std::string freeRunStamp(const std::string& start, const std::vector<bool>& taken) {
  const auto first = secondOfDay(start);
  if (!first) return start;
  for (int k = 0; k < 86400; ++k) {
    // The remainder wraps past midnight: 86399 + 1 becomes 0. A second beyond the end of `taken`
    // counts as free.
    const int s = (*first + k) % 86400;
    if (static_cast<size_t>(s) >= taken.size() || !taken[static_cast<size_t>(s)])
      return two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
  }
  return start;  // every second of the day is some voucher's stamp
}

// Only positions 2 and 4 are filled, and only in a six-character date.
std::string zeroFilledDate(std::string date) {
  if (date.size() == 6) {
    if (date[2] == ' ') date[2] = '0';
    if (date[4] == ' ') date[4] = '0';
  }
  return date;
}

}  // namespace glpost
