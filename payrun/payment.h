#pragma once
// What one voucher pays on a check: the amount to pay, the discount taken and the
// net. The stub prints these and the recording books them, so both read them here.

#include <string>

#include "records/money.h"
#include "records/voucher.h"

namespace payrun {

struct Payment {
  records::Cents pay, discount, net;
};

// `check_date` is YYMMDD; the discount is taken only on a voucher not yet partly
// paid whose discount date has not passed.
Payment paymentOf(const records::Voucher& v, const std::string& check_date);

// Own-check vouchers (recurring codes S, B, Z) are paid on a check of their own.
bool isOwnCheckVoucher(const records::Voucher& v);

}  // namespace payrun
