/*
 * Reads single-fund distribution lines and works out how much of a voucher's partial payment falls
 * on one company. sectionShare copies the voucher's lines to a work file, reads them back, has
 * paymentShares split the payment over all of them and adds up the shares of the company asked
 * for. It moves through the same file entry as readDistributionLine, so a caller stepping through
 * that file loses its place.
 */
#include "preselect/payment_share.h"

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/error_trap.h"
#include "preselect/files.h"
#include "records/mbf.h"
#include "records/voucher_layouts.h"

namespace preselect {

namespace {

using records::Cents;
using records::kSingleFundDistributionLayout;

std::string text(const std::string& r, const records::Field& f) { return std::string(records::getText(r, f)); }

// An amount out of range marks the line as damaged instead of ending the run; the text fields are
// read first, so the line still carries its company and voucher.
DistributionLine lineOf(const std::string& r) {
  DistributionLine l;
  l.company_code = text(r, kSingleFundDistributionLayout.field("CompanyCode"));
  l.voucher_no = text(r, kSingleFundDistributionLayout.field("VoucherNo"));
  l.vendor_key = text(r, kSingleFundDistributionLayout.field("VendorKey"));
  try {
    l.amount = records::getAmount(r, kSingleFundDistributionLayout.field("DistAmount"));
    l.discount = records::getAmount(r, kSingleFundDistributionLayout.field("DistDiscount"));
  } catch (const records::MbfRangeError&) {
    l.damaged = true;
  }
  return l;
}

// Two large amounts overflow 64 bits when multiplied: 100,000,000.00 is 10^10 cents, and its
// square is 10^20.
__extension__ typedef __int128 Wide;

// a * b / c in cents, rounded half away from zero.
Cents scaled(Cents a, Cents b, Cents c) {
  if (c.isZero()) return Cents(0);
  Wide n = static_cast<Wide>(a.value) * b.value, d = c.value;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const bool negative = n < 0;
  const Wide m = negative ? -n : n;
  // Adding half the divisor before dividing rounds a half up, on the unsigned amount: 5 / 2 gives
  // (10 + 2) / 4 = 3, and -5 / 2 gives -3.
  const Wide q = (2 * m + d) / (2 * d);
  return Cents(static_cast<int64_t>(negative ? -q : q));
}

}  // namespace

LineRead readDistributionLine(frame::ProgramContext& ctx, store::Op op, std::string& key, int key_number) {
  LineRead r;
  r.status = frame::CallRecordManager(ctx, op, kDistributionFileNumber, key, key_number).code();
  if (r.status == store::status::kOk) r.line = lineOf(ctx.file(kDistributionFileNumber).RecordBuffer);
  return r;
}

std::vector<Cents> paymentShares(const std::vector<Cents>& amounts, Cents partial, Cents invoice) {
  std::vector<Cents> shares;
  Cents given;
  // Stops before the last line, which takes the rest: 1.00 paid on 3.00 over three lines of 1.00
  // gives 0.33, 0.33 and 0.34. Written as j + 1 because size() - 1 would wrap round on an empty
  // list.
  for (size_t j = 0; j + 1 < amounts.size(); ++j) {
    shares.push_back(scaled(amounts[j], partial, invoice));
    given += shares.back();
  }
  if (!amounts.empty()) shares.push_back(partial - given);
  return shares;
}

Cents sectionShare(frame::ProgramContext& ctx, const records::Voucher& v, const std::string& company_code) {
  frame::FileEntry& work = ctx.file(kShareWorkFileNumber);
  if (!work.WorkFile) {
    work.FileName = "SFWORK.TMP";
    frame::OpenWorkFile(ctx, kShareWorkFileNumber, kSingleFundDistributionLayout.length);
  }
  std::string key = v.VoucherNo.substr(0, 5) + "0";
  const std::string parent = key;
  long n = 0;
  for (int st = frame::CallRecordManager(ctx, store::Op::GetEqual, kDistributionFileNumber, key, 0).code();
       st == store::status::kOk && text(ctx.file(kDistributionFileNumber).RecordBuffer, kSingleFundDistributionLayout.field("VoucherNo")) == parent;
       st = frame::CallRecordManager(ctx, store::Op::GetNext, kDistributionFileNumber, key, 0).code()) {
    const std::string record = ctx.file(kDistributionFileNumber).RecordBuffer;
    ++n;
    frame::withRetry(ctx, false, [&] { work.WorkFile->write(n, record); });
  }
  std::vector<DistributionLine> lines;
  for (long j = 1; j <= n; ++j) lines.push_back(lineOf(*work.WorkFile->read(j)));
  std::vector<Cents> amounts;
  for (const auto& l : lines) amounts.push_back(l.amount);
  const std::vector<Cents> shares = paymentShares(amounts, v.PartialPayAmount, v.InvoiceAmount);
  Cents share;
  // Narrowed to the company only now, so the rounding rest stays on the voucher's last line
  // whichever company is asked for.
  for (size_t j = 0; j < lines.size(); ++j)
    if (lines[j].company_code == company_code) share += shares[j];
  return share;
}

}  // namespace preselect
