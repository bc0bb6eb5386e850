#pragma once
// The distribution lines of single-fund vouchers as the separated report reads them,
// and the share of a partial payment that falls on one property/company: the same
// rule the check run uses to split the payment over the voucher's lines.

#include <string>
#include <vector>

#include "frame/context.h"
#include "records/money.h"
#include "records/voucher.h"
#include "store/status.h"

namespace preselect {

struct DistributionLine {
  std::string company_code, voucher_no, vendor_key;
  records::Cents amount, discount;  // a part's blank discount reads as 0
  bool damaged = false;             // an amount the record cannot hold
};

struct LineRead {
  int status = 0;
  DistributionLine line;
};

LineRead readDistributionLine(frame::ProgramContext& ctx, store::Op op, std::string& key, int key_number);

// Each line's share of `partial`: its amount times partial / invoice rounded to
// cents, half away from zero, and the last line what is left, so the shares add up
// to the payment exactly.
std::vector<records::Cents> paymentShares(const std::vector<records::Cents>& amounts, records::Cents partial,
                                          records::Cents invoice);

// The share of the voucher's partial payment on the lines of `company_code`. The
// voucher's lines of every property are copied to SFWORK.TMP first, as the check
// run does; SFDISTR is left on another line.
records::Cents sectionShare(frame::ProgramContext& ctx, const records::Voucher& v, const std::string& company_code);

}  // namespace preselect
