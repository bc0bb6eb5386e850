#pragma once
// A check as the vouchers recorded it: every voucher or part of the cash account
// that carries the check number, what the check paid on each (as the stub printed
// it), the payee and the net amount; or why there is no such check to void.

#include <optional>
#include <string>
#include <vector>

#include "frame/context.h"
#include "records/money.h"
#include "records/voucher.h"

namespace chkvoid {

struct PaidVoucher {
  records::Voucher voucher;   // as it stands, the check still on it
  bool part = false;          // a part the payment split off its whole voucher
  records::Cents pay, discount, net;
};

struct RecordedCheck {
  char cash_account = '1';
  std::string check_no;    // six digits
  std::string check_date;  // YYMMDD
  std::string vendor_key;
  std::string payee;       // 25 characters, as printed
  records::Cents net;
  std::vector<PaidVoucher> vouchers;
};

// The void already on file for a check number of a cash account.
struct VoidOnFile {
  std::string check_date, void_date;  // YYMMDD
};

enum class CheckFound { Recorded, NotRecorded, AlreadyVoid, WholeVoucherMissing };

struct FindResult {
  CheckFound outcome = CheckFound::NotRecorded;
  RecordedCheck check;             // when Recorded
  std::optional<VoidOnFile> void_on_file;  // when AlreadyVoid
  std::string missing_voucher;     // when WholeVoucherMissing: the whole voucher of a part
};

// The check `check_no` (six digits) of `cash_account` ('1'..'4').
FindResult findCheck(frame::ProgramContext& ctx, char cash_account, const std::string& check_no);

// What the check paid on one voucher, from the voucher as the payment left it.
PaidVoucher paidOn(const records::Voucher& v);

}  // namespace chkvoid
