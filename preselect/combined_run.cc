// The combined run: every voucher in vendor order, one report for the cash account.

#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "preselect/precheck_report.h"
#include "preselect/selection_run.h"
#include "preselect/voucher_reader.h"
#include "records/voucher_layouts.h"
#include "records/work_layouts.h"

namespace preselect {

// Waits for Enter, ignoring other keys, then ends the program instead of going back to the
// selection menu.
void noInvoicesToProcess(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.text = "No Invoices to be Processed- Press <ENTER> to Continue", .clear = true});
  while (frame::ReadKey(ctx) != frame::key::kEnter) {
  }
  frame::EndProgram();
}

RunOutcome runCombined(frame::ProgramContext& ctx, const Selection& s, const frame::CompanyHeadings& headings) {
  PrecheckReport report(ctx, s, headings);
  report.startSection(s.cash_heading);
  RunOutcome out;
  std::string key(5, ' ');
  ReadVoucher r;
  readVoucherUnlessSettled(ctx, store::Op::GetFirst, 1, key, r);
  // Any status other than kOk on the first read counts as having no vouchers, not only an empty
  // file.
  if (r.status != store::status::kOk) noInvoicesToProcess(ctx);
  for (; r.status == store::status::kOk; readVoucherUnlessSettled(ctx, store::Op::GetNext, 1, key, r)) {
    report.checkForEsc();
    // All paid and sound: neither in the open payables nor to pay.
    if (r.settled) continue;
    const records::Voucher& v = r.voucher;
    if (v.VoucherNo == records::kHeaderVoucherNo) continue;
    if (r.damage) {
      if (v.CashAccount[0] == s.cash_account) report.noteDamaged(damagedLine(v, *r.damage));
      continue;
    }
    if (!isUnpaid(v)) continue;
    // Added before qualifies is asked, so the payables also cover unpaid vouchers this run passes
    // over: an invoice of 500.00 with 200.00 paid adds 300.00.
    report.addOpenPayables(v.InvoiceAmount - v.PaidToDate);
    if (!qualifies(v, s)) continue;
    // A full batch does not end the walk: the vouchers after it still have to reach the open
    // payables and the left-over count.
    if (static_cast<int>(out.batch.size()) == records::kBatchMaxEntries) {
      ++out.left_over;
      continue;
    }
    out.batch.push_back(v.VoucherNo);
    report.voucherLine(v.VendorKey, {v.VoucherNo, v.InvoiceNo, v.InvoiceDate, v.DiscountDate, v.InvoiceAmount,
                                     paymentOf(v, s)});
    // Comes after the full-batch test, so a voucher left for the next run is not marked.
    if (s.mode == kModeAll && v.PayStatus != "S" && !isHeld(v.PayStatus)) markSelected(ctx);
  }
  report.noteLeftOver(out.left_over);
  report.endSection();
  out.printed = report.printedAnything();
  return out;
}

}  // namespace preselect
