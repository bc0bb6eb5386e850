#pragma once
// The page heading the 132-column reports share (voucher report, aged trial
// balance, expense distribution): a rule of 131 dashes, the report title and an
// optional second title line each starting at column INT((133 - length) / 2), the
// three company lines on paper only, the line with the report date, the period and
// the page number, and a closing rule.

#include <string>

#include "frame/loaders.h"
#include "frame/report/page_machine.h"

namespace frame {

inline constexpr int kWideRuleLength = 131;

struct WideHeading {
  std::string title;
  std::string second_line;  // empty: no second title line
  const CompanyHeadings* company = nullptr;  // centred on 133 columns by LoadCompanyHeadings
  std::string period;       // printed from column 56, e.g. "Period Ending 12/31/89"
};

// Prints the heading for the machine's current page and counts it as `counted_as`
// lines (the wide reports count 12 whatever they print).
void PrintWideHeading(PageMachine& pages, const WideHeading& heading, int counted_as = 12);

// A line of 131 dashes.
std::string WideRule();

}  // namespace frame
