#pragma once
// What the voucher report's dialogue chose, kept for one report.

#include <string>

#include "frame/loaders.h"

namespace vouchrpt {

inline constexpr int kVoucherFile = 2;
inline constexpr int kDistributionFile = 3;
inline constexpr int kDescriptionFile = 4;  // INVDESC (multi-fund)
inline constexpr int kCompanyListFile = 4;  // LORNFILE (single-fund)
inline constexpr int kVendorFile = 6;
inline constexpr int kChartFile = 7;

struct Options {
  bool single_fund = false;
  bool separated = false;     // single-fund: one report per property/company
  bool extra_fields = false;  // single-fund: DistReference and DistMark on distribution lines
  char cash_account = 0;      // '1'..'4', or 0 for all (multi-fund)
  std::string cash_heading;   // "For Cash Account: ..." (multi-fund)
  std::string ending = "999999";  // YYMMDD, compared as text
  std::string ending_shown = "ALL";
  bool vendor_order = false;
  std::string range_start = "000000", range_end = "999999";
  bool detail = false;
  bool open_only = false;
};

struct Setup {
  frame::CompanyHeadings company;
  frame::CashAccounts accounts;
  std::string title;  // "Accounts Payable Voucher Report" or "Single Fund Voucher Report"
};

}  // namespace vouchrpt
