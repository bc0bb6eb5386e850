#pragma once
// The file numbers of the check run.

namespace payrun::files {

inline constexpr int kVouchers = 1;       // INVOICE or SFINV
inline constexpr int kVendors = 2;
inline constexpr int kOverflow = 3;       // OVERFLOW.TMP
inline constexpr int kDescriptions = 4;   // INVDESC
inline constexpr int kDistribution = 5;   // SFDISTR, opened on first use
inline constexpr int kDistributionWork = 6;  // SFWORK.TMP
// VOIDCHK while the starting check number is asked: the recording, which alone
// opens SFWORK.TMP, comes after it.
inline constexpr int kVoidChecks = 6;
inline constexpr int kBatch = 7;          // CHKFILE.n or FUNDCHKS
inline constexpr int kCheckBookAccounts = 8;  // CHKACCT
inline constexpr int kCheckBookTransactions = 9;  // CHKTRAN
inline constexpr int kCheckBookXref = 10;     // CHKXREF
inline constexpr int kTransfer = 11;      // CHKBOOK.TMP
inline constexpr int kStep = 12;          // PAYSTEP
inline constexpr int kStepChecks = 13;    // PAYCHKS
inline constexpr int kPosted = 14;        // CHKPOST

}  // namespace payrun::files
