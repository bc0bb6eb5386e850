/*
 * Turns a stream of vouchers into the printed trial balance, adding each open amount to one of
 * four age columns. The caller restarts the report, hands over the vouchers grouped by vendor,
 * then asks for the last vendor's total and the company totals. take() leaves out vouchers by
 * date, works out what was open and adds it up; a change of vendor prints the previous total and
 * moves it into the company totals. The page machine calls back for the heading, and that callback
 * is what marks the report as started.
 */
#include "aging/trial_balance.h"

#include "frame/call.h"
#include "frame/report/channel.h"
#include "frame/report/print_using.h"
#include "records/voucher_layouts.h"

namespace aging {

namespace {

using frame::PrintFromColumn;
using frame::PrintLine;
using frame::PrintText;
using records::Cents;

const std::string kDashes(79, '-');
constexpr const char* kAmountMask = " ###,###.##";
constexpr const char* kBucketMask = "#,###,###.##";
constexpr const char* kDateMask = "\\\\/\\\\/\\\\";
// A mark beside the paid mark for an invoice date whose month the aging cannot
// read: the voucher is counted as current, and the operator sees why.
constexpr const char* kBadDateMark = "?";

Cents sum(const Buckets& b) { return b[0] + b[1] + b[2] + b[3]; }

std::string bucketColumns(const frame::AgingLimits& l) {
  using frame::AgeLimitText;
  // Each column opens one day after the limit before it, so no day falls between two. Limits of
  // 30, 60 and 90 give 31-60, 61-90 and over 90, with the Current column ahead of them.
  return AgeLimitText(l.period1 + 1) + "-" + AgeLimitText(l.period2) + " Days" + AgeLimitText(l.period2 + 1) + "-" +
         AgeLimitText(l.period3) + " Days" + " OVER" + AgeLimitText(l.period3) + " Days";
}

// From column INT((80 - length) / 2).
void printCentred(frame::ProgramContext& ctx, const std::string& text) {
  // An empty text still takes up a line, so the heading keeps its length without a property line.
  if (text.empty()) return PrintLine(ctx.report);
  // A title of 29 characters starts in column 25. One of 79 would give column 0, which is raised
  // to 1.
  PrintFromColumn(ctx.report, std::max(1, (80 - static_cast<int>(text.size())) / 2), text);
  PrintLine(ctx.report);
}

}  // namespace

VendorLine ReadVendorLine(frame::ProgramContext& ctx, const std::string& key, const std::string& missing_name) {
  std::string k = key;
  // Any status but kOk gives the placeholder. Its phone is ten blanks because vendorLine() cuts
  // the phone at fixed positions, and substr() throws when the text ends before the start it is
  // given.
  if (frame::CallRecordManager(ctx, store::Op::GetEqual, kVendorFile, k, 0) != store::status::kOk)
    return {.key = key, .print_name = missing_name, .phone = std::string(10, ' ')};
  const frame::VendorValues v = frame::LoadVendor(ctx.file(kVendorFile).RecordBuffer);
  return {.key = v.VendorKey, .print_name = v.VendorPrintName, .phone = v.VendorPhone};
}

// The callback holds `this`, so the object must stay where it was built, and the context, company
// and options are references that must outlive it. limits_ is declared before column_headings_,
// which is built from it.
TrialBalance::TrialBalance(frame::ProgramContext& ctx, const frame::CompanyHeadings& company, const Options& options)
    : ctx_(ctx),
      company_(company),
      options_(options),
      limits_(frame::AgingLimitsOf(company)),
      column_headings_(bucketColumns(limits_)),
      pages_(ctx, [this](frame::PageMachine&) { heading(); }) {}

void TrialBalance::restart(const std::string& property_line) {
  property_line_ = property_line;
  started_ = false;
  vendor_has_vouchers_ = vendor_has_bad_date_ = false;
  // With no last vendor, a vendor that also closed the previous property/company gets its line
  // again.
  last_vendor_.clear();
  vendor_ = company_totals_ = Buckets{};
  pages_.restartPageNumbers();
  pages_.startSection();
}

void TrialBalance::heading() {
  started_ = true;
  PrintLine(ctx_.report, kDashes);
  printCentred(ctx_, ctx_.SingleFund ? "Single Fund Aged Trial Balance Report" : "A/P Aged Trial Balance Report");
  printCentred(ctx_, property_line_);
  // These three lines are printed on paper only, which is the difference between the counts 13 and
  // 10 below.
  if (!pages_.onScreen()) {
    PrintLine(ctx_.report, company_.HeadingName);
    PrintLine(ctx_.report, company_.HeadingStreet);
    PrintLine(ctx_.report, company_.HeadingCityLine);
  }
  // The layout counts the whole heading as 13 lines on paper and 10 on the screen,
  // one more than it prints.
  const int counted = pages_.onScreen() ? 10 : 13;
  PrintText(ctx_.report, "Report Date: " + ctx_.WorkingDate);
  PrintFromColumn(ctx_.report, 25, "Balance as of Date: " + options_.as_of);
  PrintFromColumn(ctx_.report, 71, frame::printUsing("Page ###", {static_cast<double>(pages_.page())}));
  PrintLine(ctx_.report);
  PrintLine(ctx_.report, kDashes);
  PrintLine(ctx_.report, "Vendor");
  PrintLine(ctx_.report, "  Voucher Invoice #    Current " + column_headings_ + " Inv Date");
  PrintLine(ctx_.report, kDashes);
  PrintLine(ctx_.report);
  pages_.countHeadingAs(counted);
}

void TrialBalance::vendorLine(const VendorLine& vendor) {
  pages_.makeRoom(0);
  const std::string& p = vendor.phone;
  PrintLine(ctx_.report, vendor.print_name + "  " + vendor.key + "  (" + p.substr(0, 3) + ") " + p.substr(3, 3) + "-" +
                      p.substr(6, 4));
  last_vendor_ = vendor.key;
}

void TrialBalance::startVendor(const VendorLine& vendor) {
  if (!started_) pages_.newPage();
  // The previous vendor's total has to be printed before the new vendor's line, or it would stand
  // under the wrong name.
  if (vendor.key != last_vendor_) {
    endVendor();
    vendorLine(vendor);
  }
}

void TrialBalance::take(const records::Voucher& v, const VendorLine& vendor, const frame::VoucherDamage& damage) {
  if (v.VoucherNo == records::kHeaderVoucherNo) return;
  // Asked before the filters, so that Esc is noticed during a long run of vouchers that print
  // nothing.
  pages_.checkForEsc();
  const frame::VoucherDamage counted_against = frame::AgingDamage(damage);
  if (counted_against.any()) return damagedLine(v, vendor, counted_against);
  // For an as-of date of 240315, an invoice of 240316 is left out and one of 240315 stays.
  if (!options_.include_future && v.InvoiceDate > options_.as_of_stored) return;
  // A check written after the as-of date had not been paid then.
  const bool paid_later = !options_.include_future && v.CheckDate > options_.as_of_stored;
  // A voucher of 500.00 paid by a check of 240320 is wholly open as of 240315, so its 500.00 is
  // aged.
  const Cents paid = paid_later ? Cents(0) : v.PaidToDate;
  const Cents open = v.InvoiceAmount - paid;
  // Called after the date filter, so a vendor whose vouchers are all left out gets no line. It
  // must also precede the addition below, since closing the previous vendor clears vendor_.
  startVendor(vendor);
  const frame::InvoiceAge age =
      frame::AgeOfInvoice(v.InvoiceDate, options_.as_of_day, limits_, frame::MonthTable::ThroughDecember);
  vendor_[static_cast<size_t>(age.bucket)] += open;
  vendor_has_vouchers_ = true;
  vendor_has_bad_date_ = vendor_has_bad_date_ || age.bad_date;
  const bool part = v.VoucherNo.size() >= 6 && v.VoucherNo[5] != '0';
  // In the separated report, a voucher of 100.00 with a part of 40.00 adds 60.00 itself. If the
  // part's check came after the as-of date, the part adds the other 40.00, and the voucher's own
  // line already shows 100.00, so the part gets no line.
  if (options_.detail && !(part && paid_later)) voucherLine(v, age.bucket, open, age.bad_date);
}

// A voucher whose amounts, or the dates that say whether it was paid, cannot be read
// is named under its vendor in detail and summary alike, whatever its dates say, and
// counts in no column, so the totals stay those of the sound vouchers. Its vendor's
// line still closes with a total.
void TrialBalance::damagedLine(const records::Voucher& v, const VendorLine& vendor,
                               const frame::VoucherDamage& damage) {
  startVendor(vendor);
  vendor_has_vouchers_ = true;
  PrintLine(ctx_.report, "   *** Voucher " + v.VoucherNo + " is damaged (" + damage.named() + "): left out of the totals");
  pages_.makeRoom(0);
}

void TrialBalance::voucherLine(const records::Voucher& v, int bucket, Cents open, bool bad_date) {
  const bool part = v.VoucherNo[5] != '0';
  // A fully paid part is shown as a deduction: 100.00 on the voucher's line and -40.00 on the
  // part's give the 60.00 that the totals count.
  const Cents shown = part && v.InvoiceAmount == v.PaidToDate ? -v.InvoiceAmount : v.InvoiceAmount;
  const std::string& d = v.InvoiceDate;
  PrintFromColumn(ctx_.report, 4, v.VoucherNo.substr(0, 5) + " " + v.InvoiceNo);
  // Buckets 0 to 3 start in columns 21, 33, 45 and 57. The mask is 11 wide, so the first amount
  // ends in column 31, as the first 12-wide column of the total line does after its 19-character
  // total.
  PrintFromColumn(ctx_.report, 12 * bucket + 21, frame::printUsing(kAmountMask, {shown}));
  // The stored 240315 is rearranged into 03/15/24.
  PrintFromColumn(ctx_.report, 70, frame::printUsing(kDateMask, {d.substr(2, 2), d.substr(4, 2), d.substr(0, 2)}));
  // The blank holds column 78 when the voucher is open, so the bad date mark falls in column 79
  // here and on the total line alike.
  PrintText(ctx_.report, open.isZero() ? "P" : " ");
  if (bad_date) PrintText(ctx_.report, kBadDateMark);
  PrintLine(ctx_.report);
  pages_.makeRoom(0);
}

void TrialBalance::endVendor() {
  // Makes a second call harmless: the flag is cleared below, so nothing is printed or added twice.
  if (!vendor_has_vouchers_) return;
  pages_.makeRoom(3);
  if (options_.detail) PrintLine(ctx_.report, "                    ----------- ----------- ----------- -----------");
  PrintText(ctx_.report, frame::printUsing("Total-##,###,###.##", {sum(vendor_)}));
  PrintText(ctx_.report, frame::printUsing(kBucketMask, {vendor_[0], vendor_[1], vendor_[2], vendor_[3]}));
  // Without the voucher lines, the total line is where a bad date shows.
  if (!options_.detail && vendor_has_bad_date_) PrintFromColumn(ctx_.report, 79, kBadDateMark);
  PrintLine(ctx_.report);
  PrintLine(ctx_.report);
  for (size_t i = 0; i < 4; ++i) company_totals_[i] += vendor_[i];
  vendor_ = Buckets{};
  vendor_has_vouchers_ = vendor_has_bad_date_ = false;
}

void TrialBalance::companyTotals() {
  pages_.makeRoom(6);
  const Cents total = sum(company_totals_);
  // A total of zero prints no block, but the columns are still cleared for the next
  // property/company.
  if (!total.isZero()) {
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report, "  Company Totals       Current " + column_headings_);
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 4, frame::printUsing("###,###,###.##  ", {total}));
    PrintText(ctx_.report, frame::printUsing(kBucketMask,
                                      {company_totals_[0], company_totals_[1], company_totals_[2], company_totals_[3]}));
    PrintLine(ctx_.report);
  }
  company_totals_ = Buckets{};
}

}  // namespace aging
