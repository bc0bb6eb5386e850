/*
 * Collects the amounts of all lines of a voucher and of all its partial parts, notes where the
 * wanted line and part stand in those lists, and lets records::allocate work out the share. Both
 * scans stop at the first record of another voucher.
 */
#include "frame/part_allocation.h"

#include <cstdint>
#include <vector>

#include "frame/call.h"
#include "frame/loaders.h"
#include "records/payment_allocation.h"
#include "records/voucher_layouts.h"

namespace frame {

using records::Cents;
using store::Op;

Cents PartAllocation(ProgramContext& ctx, int distribution_file, int voucher_file, const std::string& line,
                     int occurrence, const records::Voucher& part) {
  constexpr const records::Layout& kDist = records::kDistributionLayout;
  // The whole voucher shares the part's first five characters and ends in 0: part 123452 belongs
  // to 123450.
  const std::string whole = part.VoucherNo.substr(0, 5) + "0";
  std::vector<Cents> dists, parts;
  // SIZE_MAX means not found, since 0 is a valid position.
  size_t current_dist = SIZE_MAX, current_part = SIZE_MAX;
  int identical = 0;
  std::string key = whole;
  for (int s = CallRecordManager(ctx, Op::GetEqual, distribution_file, key, 0).code(); s == store::status::kOk;
       s = CallRecordManager(ctx, Op::GetNext, distribution_file, key, 0).code()) {
    const std::string& record = ctx.file(distribution_file).RecordBuffer;
    if (records::getText(record, kDist.field("VoucherNo")) != whole) break;
    // The count rises only on byte-equal records, so occurrence 1 picks the second of two
    // identical lines.
    if (record == line && identical++ == occurrence) current_dist = dists.size();
    dists.push_back(records::getAmount(record, kDist.field("DistAmount")));
  }
  key = whole;
  records::Voucher p;
  // GetGreater passes over the whole voucher's own key, so its amount is not counted among the
  // parts.
  for (int s = LoadVoucher(ctx, Op::GetGreater, 0, key, p, voucher_file);
       s == store::status::kOk && p.VoucherNo.compare(0, 5, whole, 0, 5) == 0;
       s = LoadVoucher(ctx, Op::GetNext, 0, key, p, voucher_file)) {
    if (p.VoucherNo == part.VoucherNo) current_part = parts.size();
    parts.push_back(p.InvoiceAmount);
  }
  if (current_dist == SIZE_MAX || current_part == SIZE_MAX) return Cents(0);
  return records::allocate(dists, parts, current_dist, current_part);
}

}  // namespace frame
