#pragma once
// What the operator chose for one payment selection, and the rules that decide from
// it whether an open voucher is paid in this cycle and how much of a discount is
// taken. Dates are compared as YYMMDD texts, as the voucher files keep them.

#include <optional>
#include <string>

#include "records/money.h"
#include "records/voucher.h"

namespace preselect {

struct Selection {
  int mode = 1;                   // 1 all, 2 selected, 3 all of one vendor, 4 selected of one vendor
  std::string vendor_key;         // 5 characters, modes 3 and 4
  char cash_account = '1';
  std::string cash_heading;       // "For Cash Account ..." or empty in the single fund
  std::string batch_file;         // "CHKFILE." + digit, or "FUNDCHKS"
  std::string due_cutoff = "999999";
  std::string due_caption = "ALL";
  std::string discount_cutoff = "999999";
  bool discount_given = false;    // a discount date was entered
  char report_mode = 'C';         // single fund: 'C' combined, 'S' separated by property/company
  std::string today;              // YYMMDD

  bool selectedOnly() const { return mode == 2 || mode == 4; }
  bool oneVendor() const { return mode == 3 || mode == 4; }
};

inline constexpr int kModeAll = 1, kModeSelected = 2, kModeAllOneVendor = 3, kModeSelectedOneVendor = 4;

bool isHeld(const std::string& pay_status);
bool isMarked(const std::string& pay_status);
// A whole voucher has "0" as the sixth character of its number; a part another one.
bool isWholeVoucher(const std::string& voucher_no);

// The balance is at least a cent: a paid voucher is never looked at again.
bool isUnpaid(const records::Voucher& v);
// The due date and discount date cut-offs: inside the discount window the voucher
// qualifies whatever its due date.
bool passesDateTest(const records::Voucher& v, const Selection& s);
// Modes 2 and 4 take only vouchers marked "S"; modes 3 and 4 only the chosen vendor.
bool passesModeTest(const records::Voucher& v, const Selection& s);
// Every test of the combined run after the voucher has counted in the open A/P.
bool qualifies(const records::Voucher& v, const Selection& s);

struct Payment {
  records::Cents to_pay, discount, net;
  bool discount_taken = false;
};
// The amount paid, the discount taken and the net of one voucher in the combined run.
Payment paymentOf(const records::Voucher& v, const Selection& s);

// Why a voucher cannot be judged (a date that is not a date), or nothing when it can.
// A date of zeros or blanks is "no date" and sound.
std::optional<std::string> damagedDate(const records::Voucher& v);

}  // namespace preselect
