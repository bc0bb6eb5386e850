#pragma once
// What the operator chose for one aged trial balance.

#include <string>

namespace aging {

struct Options {
  bool separated = false;       // single fund: one trial balance per property/company
  std::string as_of;            // MM/DD/YY
  std::string as_of_stored;     // YYMMDD, compared with the stored dates
  long as_of_day = 0;           // its day number
  bool include_future = false;  // vouchers dated after the as-of date, and checks after it, count as they stand
  bool detail = false;          // a line per voucher
  bool by_name = false;         // vendor name order, else vendor key order
};

}  // namespace aging
