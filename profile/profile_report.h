#pragma once
// One vendor's profile: its vouchers aged as of a date into the four columns, the
// vendor block with the aged balance, and on request the current vouchers and the
// voucher history, each listing paged on its own.

#include <string>

#include "frame/aging.h"
#include "frame/context.h"
#include "frame/loaders.h"

namespace profile {

inline constexpr int kVoucherFile = 1;
inline constexpr int kVendorFile = 2;
inline constexpr int kHistoryFile = 4;

struct Setup {
  frame::AgingLimits limits;
  bool keeps_history = false;  // GenerateHistory "Y" or "y": APHIST is open
};

struct Request {
  frame::VendorValues vendor;
  std::string as_of;         // MM/DD/YY
  std::string as_of_stored;  // YYMMDD
  long as_of_day = 0;
  bool show_current = false, show_history = false;
};

// Prints the profile on the open report channel; throws frame::ReportAbandoned
// when the operator has typed Esc ahead at the start of a page.
void PrintProfile(frame::ProgramContext& ctx, const Setup& setup, const Request& request);

}  // namespace profile
