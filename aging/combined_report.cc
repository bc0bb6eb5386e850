/*
 * Feeds one trial balance from the voucher file by one of two walks: vendors in name order with a
 * voucher lookup for each, or vouchers in vendor key order with a vendor lookup at each change.
 * Both hand the vouchers they reach to TrialBalance::take, which filters, ages and prints them.
 * The report must be restarted before the first voucher, and the last vendor's total has to be
 * asked for before the company totals.
 */
#include "aging/reports.h"
#include "aging/trial_balance.h"
#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"

namespace aging {

namespace {

namespace st = store::status;

// Name order: each vendor of VENDOR's name key with its vouchers; vendors without
// any are passed over.
bool byName(frame::ProgramContext& ctx, TrialBalance& report) {
  bool any = false;
  std::string name_key(25, ' ');
  for (auto op = store::Op::GetFirst;
       frame::CallRecordManager(ctx, op, kVendorFile, name_key, 1) == st::kOk; op = store::Op::GetNext) {
    const frame::VendorValues found = frame::LoadVendor(ctx.file(kVendorFile).RecordBuffer);
    const VendorLine vendor{.key = found.VendorKey, .print_name = found.VendorPrintName, .phone = found.VendorPhone};
    std::string key = vendor.key;
    records::Voucher v;
    frame::VoucherDamage damage;
    // When the vendor has no voucher, the search lands on a later key and the comparison ends the
    // loop at once.
    for (int s = frame::LoadVoucher(ctx, store::Op::GetGreaterOrEqual, 1, key, v, kVoucherFile, damage);
         s == st::kOk && v.VendorKey == vendor.key;
         s = frame::LoadVoucher(ctx, store::Op::GetNext, 1, key, v, kVoucherFile, damage)) {
      // Set before take() applies its date filter, so a file holding only later vouchers still
      // counts as having some.
      any = true;
      report.take(v, vendor, damage);
    }
  }
  return any;
}

// Key order: every voucher by the voucher file's vendor key, its vendor read when
// the key changes.
bool byKey(frame::ProgramContext& ctx, TrialBalance& report) {
  std::string key(5, ' ');
  records::Voucher v;
  frame::VoucherDamage damage;
  int s = frame::LoadVoucher(ctx, store::Op::GetGreaterOrEqual, 1, key, v, kVoucherFile, damage);
  if (s != st::kOk) return false;
  VendorLine vendor;
  bool read = false;
  for (; s == st::kOk; s = frame::LoadVoucher(ctx, store::Op::GetNext, 1, key, v, kVoucherFile, damage)) {
    // The flag makes the first voucher read its vendor whatever its key is.
    if (!read || v.VendorKey != vendor.key) {
      vendor = ReadVendorLine(ctx, v.VendorKey, "Vendor Not Found         ");
      vendor.key = v.VendorKey;
      read = true;
    }
    report.take(v, vendor, damage);
  }
  return true;
}

}  // namespace

void NoVouchers(frame::ProgramContext& ctx, const std::string& text) {
  frame::ShowMessage(ctx, {.text = text, .centre = true, .clear = true});
  frame::ShowMessage(ctx, {.text = "Press ENTER to return to the menu.", .row = 15});
  frame::ReadKey(ctx);
  frame::EndProgram();
}

void PrintCombinedReport(frame::ProgramContext& ctx, const frame::CompanyHeadings& company, const Options& options) {
  TrialBalance report(ctx, company, options);
  report.restart("");
  if (!(options.by_name ? byName(ctx, report) : byKey(ctx, report))) NoVouchers(ctx, "No vouchers on file.");
  report.endVendor();
  // Not started means that take() let no voucher through, so no heading was printed and there is
  // nothing to total.
  if (report.started()) report.companyTotals();
  if (report.started()) report.pages().endSection();
  else report.pages().waitAtEndOfScreen();
}

}  // namespace aging
