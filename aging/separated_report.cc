/*
 * Prints one trial balance per property/company by scanning the distribution file in
 * property/company, vendor and voucher order. Each step loads the voucher behind a line, replaces
 * its amounts with the property/company's share and hands it to the shared TrialBalance. A change
 * of property/company closes the running report and restarts it. The scan then jumps past the
 * remaining lines of the same voucher, so that its share is taken once.
 */
#include "aging/reports.h"
#include "aging/trial_balance.h"
#include "frame/call.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/report/channel.h"
#include "frame/report/property_line.h"
#include "frame/screen_text.h"
#include "records/fields.h"
#include "records/voucher_layouts.h"

namespace aging {

namespace {

namespace st = store::status;
using records::Cents;

struct Distribution {
  std::string company_code, voucher_no, vendor_key;
  Cents amount;
};

// Decodes the record last read from the distribution file, so it belongs directly after a
// successful read. The texts are copied out, which lets the result outlive the reads that follow.
Distribution distributionIn(frame::ProgramContext& ctx) {
  const std::string& r = ctx.file(kDistributionFile).RecordBuffer;
  const auto& l = records::kSingleFundDistributionLayout;
  return {.company_code = std::string(records::getText(r, l.field("CompanyCode"))),
          .voucher_no = std::string(records::getText(r, l.field("VoucherNo"))),
          .vendor_key = std::string(records::getText(r, l.field("VendorKey"))),
          .amount = records::getAmount(r, l.field("DistAmount"))};
}

// Key 2: property/company, vendor, voucher.
std::string scanKey(const Distribution& d) { return d.company_code + d.vendor_key + d.voucher_no; }

std::string propertyLine(frame::ProgramContext& ctx, const std::string& code) {
  return frame::PropertyCompanyLine(ctx, kCompanyListFile, code).value_or("PROPERTY/COMPANY NOT FOUND");
}

// The property/company's share of the voucher: key 3 (property/company, voucher,
// account) gathers its lines. A whole voucher's own lines make the amount and its
// parts' lines the paid amount; a part's lines are both.
void takeShare(frame::ProgramContext& ctx, const std::string& code, records::Voucher& v) {
  // A sixth character other than 0 marks a part of a voucher.
  const bool part = v.VoucherNo[5] != '0';
  // The six characters of the code and the voucher number make 12. For 123450 only 11 are
  // compared, so the lines of 123451 and 123452 are gathered too; for the part 123451 all 12 must
  // match.
  const size_t same = part ? 12 : 11;
  const std::string start = code + v.VoucherNo + std::string(8, ' ');
  Cents amount, paid;
  std::string key = start;
  for (auto op = store::Op::GetGreaterOrEqual;
       frame::CallRecordManager(ctx, op, kDistributionFile, key, 3) == st::kOk && key.compare(0, same, start, 0, same) == 0;
       op = store::Op::GetNext) {
    const Distribution d = distributionIn(ctx);
    // With 100.00 on the lines of 123450 and 40.00 on those of 123451, the whole voucher gets an
    // amount of 100.00 and 40.00 paid, leaving 60.00 open.
    if (part || d.voucher_no[5] == '0') amount += d.amount;
    if (part || d.voucher_no[5] != '0') paid += d.amount;
  }
  // A voucher paid in full is paid in full for each share, whether or not it has part lines. This
  // has to be tested before the voucher's own amounts are overwritten below.
  if (!part && v.PaidToDate == v.InvoiceAmount) paid = amount;
  v.InvoiceAmount = amount;
  v.PaidToDate = paid;
}

// The end of one property/company's trial balance.
void endProperty(frame::ProgramContext& ctx, TrialBalance& report) {
  // Adds the last vendor's columns to the company totals, so it must come before they are printed.
  report.endVendor();
  if (report.started()) report.companyTotals();
  if (report.pages().onScreen()) {
    frame::WriteScreenText(ctx.screen(), std::string(80, ' '), 25, 1, console::kNormal);
    frame::WriteScreenText(ctx.screen(), "Press <ENTER> to continue", 25, 1, console::kNormal);
    while (frame::ReadKey(ctx) != frame::key::kEnter) {
    }
  } else if (report.started()) {
    frame::PrintFormFeed(ctx.report);
  }
}

}  // namespace

void PrintSeparatedReport(frame::ProgramContext& ctx, const frame::CompanyHeadings& company, const Options& options) {
  TrialBalance report(ctx, company, options);
  // Six characters of property/company, five of vendor and six of voucher make the 17 of key 2.
  std::string key(17, ' ');
  int s = frame::CallRecordManager(ctx, store::Op::GetFirst, kDistributionFile, key, 2).code();
  if (s != st::kOk) NoVouchers(ctx, "No vouchers are currently on file.");
  std::string property, vendor_key;
  VendorLine vendor;
  bool first = true;
  while (s == st::kOk) {
    const Distribution d = distributionIn(ctx);
    if (first || d.company_code != property) {
      if (!first) endProperty(ctx, report);
      first = false;
      property = d.company_code;
      report.restart(propertyLine(ctx, property));
      vendor_key.clear();
    }
    // The vendor key is cleared at each new property/company, so the vendor is read again there
    // even when it is the same one.
    if (vendor_key.empty() || d.vendor_key != vendor_key) {
      vendor_key = d.vendor_key;
      vendor = ReadVendorLine(ctx, d.vendor_key, "VENDOR NOT FOUND         ");
      vendor.key = d.vendor_key;
    }
    std::string voucher_key = d.voucher_no;
    records::Voucher v;
    frame::VoucherDamage damage;
    // A line whose voucher is gone has nothing to age; a damaged voucher is named in
    // the property/company's report without a share.
    if (frame::LoadVoucher(ctx, store::Op::GetEqual, 0, voucher_key, v, kVoucherFile, damage) == st::kOk &&
        v.VoucherNo != records::kHeaderVoucherNo) {
      if (!frame::AgingDamage(damage).any()) takeShare(ctx, property, v);
      report.take(v, vendor, damage);
    }
    // takeShare() has walked the same file by key 3, so the scan resumes from a key rebuilt from
    // its own line. GetGreater passes over the voucher's other lines, which share this key.
    key = scanKey(d);
    s = frame::CallRecordManager(ctx, store::Op::GetGreater, kDistributionFile, key, 2).code();
  }
  // The loop closes a property/company only when the next one appears, so the last is closed here.
  endProperty(ctx, report);
}

}  // namespace aging
