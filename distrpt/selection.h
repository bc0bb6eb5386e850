#pragma once
// What one report run lists and counts, and the set-up it reads once per start.

#include <array>
#include <string>

#include "frame/loaders.h"
#include "records/posting_rules.h"

namespace distrpt {

struct SetupAccount {
  std::string account, sub, title;  // as stored; title 15 characters
};
// Set-up entries 1-4 cash accounts, 5 accounts payable, 6 discounts, 7 pre-paid.
inline constexpr int kPayablesEntry = 5, kDiscountEntry = 6, kPrepaidEntry = 7;

struct Setup {
  frame::CompanyHeadings headings;
  std::array<SetupAccount, 8> accounts;  // by entry, 0 unused
  records::Method method = records::Method::Accrual;  // of the company record
  std::string default_period;  // the ledger's period end as MM/DD/YY
};

struct Selection {
  records::PostingPeriod period;  // the method of this run and the period limit
  std::string period_shown;       // MM/DD/YY for the heading
  char cash_account = 0;          // '1'..'4', or 0 for all
  std::string heading_line;       // "For Cash Account: ..."
};

}  // namespace distrpt
