// The separated run of the single fund: one report section per property/company,
// built from the distribution lines so that each property sees its own share of
// every voucher; and the second pass over the vouchers that makes its batch.

#include <set>
#include <tuple>

#include "frame/call.h"
#include "frame/dates.h"
#include "preselect/files.h"
#include "preselect/payment_share.h"
#include "preselect/precheck_report.h"
#include "preselect/selection_run.h"
#include "preselect/voucher_reader.h"
#include "records/company_layouts.h"
#include "records/voucher_layouts.h"
#include "records/work_layouts.h"

namespace preselect {

namespace {

using records::Cents;
namespace st = store::status;

// Key 2 of SFDISTR: company, vendor, voucher. Its first 16 characters group the
// lines of one voucher and its parts within one property/company.
std::string groupOf(const DistributionLine& l) { return l.company_code + l.vendor_key + l.voucher_no.substr(0, 5); }
std::string keyOf(const DistributionLine& l) { return l.company_code + l.vendor_key + l.voucher_no; }

std::string sectionHeading(frame::ProgramContext& ctx, const std::string& code) {
  std::string key = code;
  if (frame::CallRecordManager(ctx, store::Op::GetEqual, kCompanyListFileNumber, key, 0) != st::kOk)
    return code + "- PROPERTY/COMPANY NOT FOUND";
  const std::string title(records::getText(ctx.file(kCompanyListFileNumber).RecordBuffer,
                                           records::kCompanyListLayout.field("CompanyTitle")));
  return frame::TrimRight(code) + " - " + frame::TrimRight(title);
}

// A line's amount in the open payables: the voucher's own lines add, its parts' lines
// (payments split off it) subtract.
Cents openPart(const DistributionLine& l) { return isWholeVoucher(l.voucher_no) ? l.amount : -l.amount; }

class SeparatedRun {
 public:
  SeparatedRun(frame::ProgramContext& ctx, const Selection& s, const frame::CompanyHeadings& headings,
               std::set<std::string> batch, int left_over)
      : ctx_(ctx), s_(s), report_(ctx, s, headings), batch_(std::move(batch)), left_over_(left_over) {}

  void run() {
    std::string key(17, ' ');
    auto line = readLine(store::Op::GetFirst, key);
    if (line.status != st::kOk) noInvoicesToProcess(ctx_);
    std::string section;
    while (line.status == st::kOk) {
      if (line.line.company_code != section) {
        if (!section.empty()) report_.endSection();
        section = line.line.company_code;
        report_.startSection(sectionHeading(ctx_, section));
      }
      report_.checkForEsc();
      line = handle(line.line);
    }
    // The last section ends the report: it tells what the full batch left over.
    report_.noteLeftOver(left_over_);
    if (!section.empty()) report_.endSection();
    printed_ = report_.printedAnything();
  }

  bool printed() const { return printed_; }

 private:
  // The next line after the one handled.
  LineRead handle(const DistributionLine& first) {
    std::string after = keyOf(first);
    if (first.damaged) {
      report_.noteDamaged("*** Distribution line of voucher " + first.voucher_no + " not read: damaged amount");
      return readLine(store::Op::GetGreater, after);
    }
    std::string voucher_key = first.voucher_no;
    const ReadVoucher r = readVoucher(ctx_, store::Op::GetEqual, 0, voucher_key);
    // The payment share of the line before may have read SFDISTR in another order:
    // back onto this line, the first of its key.
    std::string here = after;
    readLine(store::Op::GetEqual, here);
    if (r.status == st::kKeyNotFound) {
      // A line whose voucher is gone is removed; the lines after it go on from its place.
      frame::WriteRecord(ctx_, store::Op::Delete, kDistributionFileNumber, here, 2);
      return readLine(store::Op::GetNext, here);
    }
    if (r.status != st::kOk) return readLine(store::Op::GetGreater, after);
    const records::Voucher& v = r.voucher;
    if (r.damage) {
      report_.noteDamaged(damagedLine(v, *r.damage));
      return readLine(store::Op::GetGreater, after);
    }
    if (!isUnpaid(v)) return readLine(store::Op::GetGreater, after);
    auto [lines, next] = readGroup(first);
    // Modes 3 and 4 look at the vendor of the line.
    records::Voucher judged = v;
    judged.VendorKey = first.vendor_key;
    const bool qualifying = !isHeld(v.PayStatus) && passesDateTest(v, s_) && passesModeTest(judged, s_);
    if (qualifying && batch_.count(v.VoucherNo)) {
      report_.voucherLine(first.vendor_key, detailFor(v, lines));
    } else {
      for (const auto& l : lines) report_.addOpenPayables(openPart(l));
    }
    return next;
  }

  // The lines of the group of `first` (the current line), and the first line after them.
  std::pair<std::vector<DistributionLine>, LineRead> readGroup(const DistributionLine& first) {
    std::vector<DistributionLine> lines{first};
    std::string k = keyOf(first);
    LineRead next = readLine(store::Op::GetNext, k);
    for (; next.status == st::kOk && groupOf(next.line) == groupOf(first); next = readLine(store::Op::GetNext, k)) {
      if (next.line.damaged) report_.noteDamaged("*** Distribution line of voucher " + next.line.voucher_no + " not read: damaged amount");
      else lines.push_back(next.line);
    }
    return {lines, next};
  }

  DetailLine detailFor(const records::Voucher& v, const std::vector<DistributionLine>& lines) {
    Cents invoice, discount, paid;
    for (const auto& l : lines) {
      if (isWholeVoucher(l.voucher_no)) {
        invoice += l.amount;
        discount += l.discount;
      } else {
        paid += l.amount;
      }
      report_.addOpenPayables(openPart(l));
    }
    Payment p;
    const bool partial = records::exceedsCent(v.PartialPayAmount);
    p.to_pay = partial ? sectionShare(ctx_, v, lines.front().company_code) : invoice - paid;
    p.discount_taken = s_.today <= v.DiscountDate && v.DiscountDate <= s_.discount_cutoff &&
                       v.DiscountDate != "000000" && v.PartialPayAmount.isZero() && v.PaidToDate.isZero();
    p.discount = p.discount_taken ? discount : Cents(0);
    p.net = p.discount_taken ? invoice - discount : p.to_pay;
    return {v.VoucherNo, v.InvoiceNo, v.InvoiceDate, v.DiscountDate, invoice, p};
  }

  LineRead readLine(store::Op op, std::string& key) { return readDistributionLine(ctx_, op, key, 2); }

  frame::ProgramContext& ctx_;
  const Selection& s_;
  PrecheckReport report_;
  std::set<std::string> batch_;
  int left_over_ = 0;
  bool printed_ = false;
};

}  // namespace

RunOutcome runSeparated(frame::ProgramContext& ctx, const Selection& s, const frame::CompanyHeadings& headings) {
  // The batch is known before the report, so the report lists exactly the vouchers
  // the batch will hold when more qualify than it can take.
  RunOutcome out = separatedBatch(ctx, s, false);
  SeparatedRun run(ctx, s, headings, std::set<std::string>(out.batch.begin(), out.batch.end()), out.left_over);
  run.run();
  out.printed = run.printed();
  return out;
}

RunOutcome separatedBatch(frame::ProgramContext& ctx, const Selection& s, bool mark) {
  RunOutcome out;
  std::string key(5, ' ');
  if (s.oneVendor()) key = s.vendor_key;
  const store::Op first = s.oneVendor() ? store::Op::GetGreaterOrEqual : store::Op::GetFirst;
  ReadVoucher r;
  for (readVoucherInto(ctx, first, 1, key, r); r.status == st::kOk; readVoucherInto(ctx, store::Op::GetNext, 1, key, r)) {
    const records::Voucher& v = r.voucher;
    if (s.oneVendor() && v.VendorKey > s.vendor_key) break;
    if (r.damage || v.VoucherNo == records::kHeaderVoucherNo || !isUnpaid(v) || isHeld(v.PayStatus)) continue;
    if (!passesDateTest(v, s) || !passesModeTest(v, s)) continue;
    if (static_cast<int>(out.batch.size()) == records::kBatchMaxEntries) {
      ++out.left_over;
      continue;
    }
    out.batch.push_back(v.VoucherNo);
    if (mark && s.mode == kModeAll && v.PayStatus != "S") markSelected(ctx);
  }
  return out;
}

}  // namespace preselect
