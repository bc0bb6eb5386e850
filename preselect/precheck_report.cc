/*
 * Prints the pre-check report line by line and keeps the totals as it goes. A section opens with
 * startSection, takes voucherLine calls in vendor order and closes with endSection, which prints
 * the last vendor's total and the run's totals. The page machine calls back into pageHeading for a
 * new page. The first page waits until there is something to print, so started_ stays false for an
 * empty section and endSection then prints no totals. vendor_ is cleared at each change of vendor,
 * run_ at each new section.
 */
#include "preselect/precheck_report.h"

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/report/channel.h"
#include "frame/report/print_using.h"
#include "frame/screen_text.h"
#include "records/work_layouts.h"

namespace preselect {

namespace {

using frame::PrintFromColumn;
using frame::PrintLine;
using frame::PrintText;
using records::Cents;

// In these masks a pair of backslashes is a text field as wide as the pair with the blanks
// between, so the first one takes five characters. The invoice amount starts at column 29 and the
// paid amount at column 70, the columns where the total masks below are printed, so the figures
// line up; a mask and its column have to change together.
constexpr const char* kDetailMask =
    "  \\   \\ \\        \\ \\\\/\\\\/\\\\ ###,###.## ###,###.## ##,###.## \\\\/\\\\/\\\\ ###,###.##";
constexpr const char* kVendorTotalMask = "###,###.## ###,###.## ##,###.##          ###,###.##";
constexpr const char* kTotalMask = "###,###.##";
const std::string kDashes(79, '-');

}  // namespace

// The selection and headings are kept by reference and must outlive the report; the page machine's
// callback holds this object's address.
PrecheckReport::PrecheckReport(frame::ProgramContext& ctx, const Selection& selection,
                               const frame::CompanyHeadings& headings)
    : ctx_(ctx), selection_(selection), headings_(headings),
      pages_(ctx, [this](frame::PageMachine&) { pageHeading(); }), cash_heading_(selection.cash_heading) {}

// Clears what belongs to one section but leaves printed_anything_ alone, which tells whether any
// section of the report printed.
void PrecheckReport::startSection(const std::string& cash_heading) {
  cash_heading_ = cash_heading;
  started_ = vendor_headed_ = vendor_has_lines_ = false;
  previous_vendor_.clear();
  vendor_ = run_ = Totals{};
  open_payables_ = Cents(0);
  damaged_.clear();
  left_over_ = 0;
  pages_.restartPageNumbers();
  pages_.startSection();
}

void PrecheckReport::pageHeading() {
  started_ = printed_anything_ = true;
  const bool screen = pages_.onScreen();
  PrintLine(ctx_.report, kDashes);
  PrintLine(ctx_.report, frame::CentredOn("Accounts Payable Pre-Check Report", 79));
  PrintLine(ctx_.report, frame::CentredOn(cash_heading_, 79));
  if (!screen) {
    PrintLine(ctx_.report, headings_.HeadingName);
    PrintLine(ctx_.report, headings_.HeadingStreet);
    PrintLine(ctx_.report, headings_.HeadingCityLine);
  }
  PrintText(ctx_.report, "Report Date: " + ctx_.WorkingDate);
  PrintFromColumn(ctx_.report, 29, "Pay Thru Date: " + selection_.due_caption);
  PrintFromColumn(ctx_.report, 64, "         Page" + frame::printNumber(pages_.page()));
  PrintLine(ctx_.report);
  PrintLine(ctx_.report, kDashes);
  PrintLine(ctx_.report, "Vendor #  Name");
  PrintLine(ctx_.report, "  Voucher ----------------Invoice----------------- -----Discount-----    Paid");
  PrintLine(ctx_.report, "   No.     Number     Date     Amount  To-Be-Paid  Amount    Date       Amount");
  PrintLine(ctx_.report, kDashes);
  // Must match the lines printed above: nine on the screen, twelve elsewhere with the three
  // company lines.
  pages_.countHeadingAs(screen ? 9 : 12);
}

void PrecheckReport::newPageIfOver(int lines) {
  pages_.makeRoom(lines);
}

void PrecheckReport::vendorHeading(const std::string& vendor_key) {
  std::string key = vendor_key;
  const int st = frame::CallRecordManager(ctx_, store::Op::GetEqual, kVendorFileNumber, key, 0).code();
  const std::string name = st == store::status::kOk
                               ? frame::LoadVendorPrintName(ctx_.file(kVendorFileNumber).RecordBuffer)
                               : "Vendor Not Found         ";
  PrintLine(ctx_.report, vendor_key + "  " + name);
  vendor_headed_ = true;
  previous_vendor_ = vendor_key;
}

void PrecheckReport::voucherLine(const std::string& vendor_key, const DetailLine& d) {
  if (!started_) pages_.newPage();
  // The first voucher of a section gets a heading only; a change of vendor first prints the old
  // vendor's total. Vouchers out of vendor order would split a vendor over several headings.
  if (!vendor_headed_) {
    vendorHeading(vendor_key);
  } else if (vendor_key != previous_vendor_) {
    vendorTotal();
    vendorHeading(vendor_key);
  }
  newPageIfOver(2);
  const std::string& i = d.invoice_date;
  // A date of 991231 prints as 12/31/99; without a discount taken, the parts of the discount date
  // are blank.
  const bool dated = d.payment.discount_taken;
  const std::string& c = d.discount_date;
  PrintLine(ctx_.report, frame::printUsing(kDetailMask,
                                    {d.voucher_no.substr(0, 5), d.invoice_no, i.substr(2, 2), i.substr(4, 2),
                                     i.substr(0, 2), d.invoice_amount, d.payment.to_pay, d.payment.discount,
                                     dated ? c.substr(2, 2) : "  ", dated ? c.substr(4, 2) : "  ",
                                     dated ? c.substr(0, 2) : "  ", d.payment.net}));
  vendor_.add(d);
  run_.add(d);
  vendor_has_lines_ = true;
}

void PrecheckReport::vendorTotal() {
  if (vendor_has_lines_) {
    newPageIfOver(4);
    PrintFromColumn(ctx_.report, 29, "---------- ---------- ---------          ----------");
    PrintLine(ctx_.report);
    // A vendor whose credits eat up the invoices would get a check of nothing or less.
    if (vendor_.net <= Cents(0)) PrintText(ctx_.report, "*WARNING* Negative Check->");
    else PrintFromColumn(ctx_.report, 12, "Vendor Total =>");
    PrintFromColumn(ctx_.report, 29, frame::printUsing(kVendorTotalMask, {vendor_.invoice, vendor_.to_pay, vendor_.discount, vendor_.net}));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report);
  }
  vendor_ = Totals{};
  vendor_has_lines_ = false;
}

void PrecheckReport::noteLine(const std::string& text) {
  newPageIfOver(1);
  PrintLine(ctx_.report, text);
}

void PrecheckReport::reportTotals() {
  newPageIfOver(6);
  // Tests the net amount, not the number of lines, so credits that exactly cancel the invoices
  // give this message too.
  if (run_.net.isZero()) PrintLine(ctx_.report, "No Invoices Qualify For Payment");
  PrintLine(ctx_.report);
  PrintLine(ctx_.report, kDashes);
  // The remaining payables go down by the amount to be paid, not by the net cash: with 1,000.00
  // open and 300.00 to pay, 700.00 remains whatever the discount.
  const std::pair<const char*, Cents> lines[] = {{"*** Paid Invoice(s) Amt", run_.to_pay},
                                                 {"*** Discounts Taken Amt", run_.discount},
                                                 {"*** Net Cash Paid (This Run)", run_.net},
                                                 {"*** Remaining A/P", open_payables_ - run_.to_pay}};
  for (const auto& [label, amount] : lines) {
    PrintText(ctx_.report, label);
    PrintFromColumn(ctx_.report, 70, frame::printUsing(kTotalMask, {amount}));
    PrintLine(ctx_.report);
  }
  if (left_over_ > 0)
    noteLine("*** " + std::to_string(left_over_) + " qualifying voucher(s) left for the next run: the batch holds " +
             std::to_string(records::kBatchMaxEntries));
  for (const std::string& d : damaged_) noteLine(d);
  if (pages_.onScreen()) ctx_.console.pause(ctx_.report.ScreenPauseCount / 2);
  else frame::PrintFormFeed(ctx_.report);
}

void PrecheckReport::endSection() {
  // A voucher that could not be judged is named even when nothing else was printed.
  if (!started_ && !damaged_.empty()) pages_.newPage();
  if (started_) {
    vendorTotal();
    reportTotals();
  }
  if (pages_.onScreen()) {
    frame::WriteScreenText(ctx_.screen(), std::string(80, ' '), 25, 1, console::kNormal);
    frame::WriteScreenText(ctx_.screen(), "Press <ENTER> to continue.", 25, 28, console::kNormal);
    // An empty section does not wait for a key, so a report of several sections does not stop at
    // one without vouchers.
    if (started_) frame::ReadKey(ctx_);
  }
}

}  // namespace preselect
