#pragma once
// The file numbers of the check void. The voucher, vendor, description and
// check-book numbers are those of the check run, so its payee and check-book
// helpers serve here as they are.

#include "payrun/files.h"

namespace chkvoid::files {

inline constexpr int kVouchers = payrun::files::kVouchers;          // INVOICE or SFINV
inline constexpr int kVendors = payrun::files::kVendors;            // VENDOR
inline constexpr int kDistributions = 3;                            // APDISTR
inline constexpr int kDescriptions = payrun::files::kDescriptions;  // INVDESC
inline constexpr int kSingleFundLines = payrun::files::kDistribution;  // SFDISTR
inline constexpr int kOtherVouchers = 6;                            // the voucher file again, for a voucher's parts
inline constexpr int kPaymentStep = 7;                              // PAYSTEP: a check run's open step
inline constexpr int kCheckBookAccounts = payrun::files::kCheckBookAccounts;          // CHKACCT
inline constexpr int kCheckBookTransactions = payrun::files::kCheckBookTransactions;  // CHKTRAN
inline constexpr int kCheckBookXref = payrun::files::kCheckBookXref;                  // CHKXREF
inline constexpr int kVoids = 11;                                   // VOIDCHK
inline constexpr int kVoidVouchers = 12;                            // VOIDVCH
inline constexpr int kVoidExpenses = 13;                            // VOIDDIST

}  // namespace chkvoid::files
