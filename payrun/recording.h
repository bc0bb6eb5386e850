#pragma once
// Recording a check in its vouchers: the check number and date, the paid-to-date
// capped at the invoice amount, and for a partial payment (or the last payment of
// a partly paid voucher) a fully paid part voucher split off under the next free
// part digit, with its description or, in the single-fund form, its share of the
// distribution lines.

#include <optional>
#include <string>
#include <vector>

#include "frame/context.h"
#include "records/money.h"
#include "records/voucher.h"

namespace payrun {

// Part digits run from "1" up the character codes to the last printable one.
inline constexpr char kLastPartDigit = '~';

struct VoucherRead {
  records::Voucher voucher;
  std::string description;  // 25 characters
};

// The batch entry's voucher (Get Equal on key 0) and its description; nothing
// when the voucher is no longer there.
std::optional<VoucherRead> readVoucher(frame::ProgramContext& ctx, const std::string& voucher_no);

// A payment of this voucher splits a part off.
bool splitsAPart(const records::Voucher& v);
// A part digit is still free for the voucher's next part.
bool partDigitLeft(frame::ProgramContext& ctx, const std::string& voucher_no);

// Records `r` (just read, so its record is current) as paid on check `check_no` of
// `check_date` (YYMMDD).
void recordVoucher(frame::ProgramContext& ctx, VoucherRead& r, long check_no, const std::string& check_date);

// The shares of a part of `part` cents in the lines of a voucher of `whole` cents:
// each line's share rounded to cents, the last line taking what is left.
std::vector<records::Cents> distributionShares(const std::vector<records::Cents>& lines, records::Cents part,
                                               records::Cents whole);

}  // namespace payrun
