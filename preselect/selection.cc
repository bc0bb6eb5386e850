/*
 * Decides for one voucher whether it is paid in this cycle and with what amounts. qualifies looks
 * at the cash account and the hold first, then at passesDateTest and passesModeTest; paymentOf
 * works out the money on its own and does not ask whether the voucher qualified. Both compare
 * dates as text, which gives the order of the calendar only for sound dates, so damagedDate has to
 * be asked first.
 */
#include "preselect/selection.h"

#include <cctype>

namespace preselect {

using records::Cents;

bool isHeld(const std::string& s) { return s == "H" || s == "h"; }
bool isMarked(const std::string& s) { return s == "S" || s == "s"; }
// The length test guards no[5]; a number shorter than six characters counts as a part.
bool isWholeVoucher(const std::string& no) { return no.size() >= 6 && no[5] == '0'; }

bool isUnpaid(const records::Voucher& v) { return v.InvoiceAmount != v.PaidToDate; }

bool passesDateTest(const records::Voucher& v, const Selection& s) {
  if (s.discount_given && s.today <= v.DiscountDate && v.DiscountDate <= s.discount_cutoff) return true;
  // A due date of zeros or blanks sorts before any cut-off in digits, so a voucher without one
  // passes.
  return v.DueDate <= s.due_cutoff;
}

bool passesModeTest(const records::Voucher& v, const Selection& s) {
  if (s.selectedOnly() && !isMarked(v.PayStatus)) return false;
  if (s.oneVendor() && v.VendorKey != s.vendor_key) return false;
  return true;
}

bool qualifies(const records::Voucher& v, const Selection& s) {
  if (v.CashAccount.empty() || v.CashAccount[0] != s.cash_account || isHeld(v.PayStatus)) return false;
  return passesDateTest(v, s) && passesModeTest(v, s);
}

Payment paymentOf(const records::Voucher& v, const Selection& s) {
  Payment p;
  p.to_pay = records::exceedsCent(v.PartialPayAmount) ? v.PartialPayAmount : v.InvoiceAmount - v.PaidToDate;
  // Both amounts must be exactly zero: a partial amount of one cent still pays the whole balance
  // but loses the discount.
  p.discount_taken = s.today <= v.DiscountDate && v.PartialPayAmount.isZero() && v.PaidToDate.isZero() &&
                     (v.DiscountDate <= s.discount_cutoff || v.DiscountDate <= s.due_cutoff);
  p.discount = p.discount_taken ? v.DiscountAmount : Cents(0);
  p.net = p.to_pay - p.discount;
  return p;
}

namespace {

bool isNoDate(const std::string& d) { return d.find_first_not_of(' ') == std::string::npos || d == "000000"; }

bool isSoundDate(const std::string& d) {
  if (isNoDate(d)) return true;
  if (d.size() != 6) return false;
  // The voucher entry may leave a blank in the tens of the day; such a date still
  // compares as a date does.
  const std::string digits = d.substr(0, 4) + (d[4] == ' ' ? '0' : d[4]) + d[5];
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // The day is held to 31 whatever the month, so 890231 passes.
  const int month = (digits[2] - '0') * 10 + (digits[3] - '0'), day = (digits[4] - '0') * 10 + (digits[5] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

std::optional<std::string> damagedDate(const records::Voucher& v) {
  if (!isSoundDate(v.DueDate)) return "due date " + v.DueDate;
  if (!isSoundDate(v.DiscountDate)) return "discount date " + v.DiscountDate;
  if (!isSoundDate(v.InvoiceDate)) return "invoice date " + v.InvoiceDate;
  return std::nullopt;
}

}  // namespace preselect
