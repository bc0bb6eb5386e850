/*
 * Prints the vouchers by number or vendor by vendor, checks each whole one's distributions against
 * its invoice amount and closes with a recap. The separated form scans the distributions instead
 * and prints each property/company as a report with its own recap. One object carries the state of
 * the run: the current voucher's distribution total and balance, the vendor's open amount, the
 * recap sums and the paging. A step often reads what the one before it left there, so their order
 * matters. Records are read through one buffer a file, so values are copied out before that file
 * is read again.
 */
#include "vouchrpt/voucher_report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/channel.h"
#include "frame/report/page_machine.h"
#include "frame/report/print_using.h"
#include "frame/report/property_line.h"
#include "frame/report/wide_heading.h"
#include "frame/dates.h"
#include "records/company_layouts.h"
#include "records/ledger_layouts.h"
#include "records/mbf.h"
#include "records/numbers.h"
#include "records/vendor_layout.h"
#include "records/voucher_layouts.h"
#include "vouchrpt/distribution_totals.h"
#include "vouchrpt/vendor_range_counts.h"
#include "vouchrpt/voucher_descriptions.h"

namespace vouchrpt {

namespace {

using frame::PrintFromColumn;
using frame::PrintLine;
using frame::PrintText;
using records::Cents;

// This mask and the two after it are printed side by side as one detail line. A text field runs
// from one backslash to the next, both included: the first, five wide, takes the voucher number
// without its last character, and each pair of adjoining backslashes takes one part of a date.
constexpr const char* kInvoiceMask = R"(       \   \ \\/\\/\\   \        \ \\/\\/\\ ##,###,###.## ##,###.##)";
constexpr const char* kDatesMask = R"( \\/\\/\\  \\/\\/\\ )";
constexpr const char* kCheckMask = R"(\    \ \             \##,###,###.##)";
constexpr const char* kDistributionMask = R"(\  \-\   \   \                       \   ##,###,###.##)";
constexpr const char* kCompanyMask = R"(\    \ )";
constexpr const char* kAmountMask = "##,###,###.##";
constexpr const char* kRecapMask = " ##,###,###.##";

// The heads are fixed text set over the columns of the masks above, so a change of width in a mask
// has to be followed here.
constexpr const char* kColumnHeads1 =
    "     Voucher ----------------Invoice--------------------- -----Discount-----  -----Check-----     P.O. No.    "
    "Paid-To-Date";
constexpr const char* kColumnHeads2 =
    "         No.    Date    Number     Due Date       Amount    Amount    Date      Date    No.  "
    "Dstrib'd/Disc's/On Hold/Recurring";

// Indexed by Balance, so texts and enumerators must keep the same order. The empty first text is
// not printed: the callers test for kBalanced before they use the index.
const char* const kBalanceMessages[] = {"", "** OUT OF BALANCE  **", "**  OVER PAYMENT   **"};
enum Balance { kBalanced = 0, kOutOfBalance = 1, kOverPayment = 2 };


// A YYMMDD date as the three two-character fields of a MM/DD/YY mask.
void addDate(std::vector<frame::UsingValue>& values, const std::string& d) {
  // 240315 gives 03, 15 and 24. The text must have at least four characters, or substr throws.
  values.emplace_back(d.substr(2, 2));
  values.emplace_back(d.substr(4, 2));
  values.emplace_back(d.substr(0, 2));
}

struct Flags {
  bool distributed = false, discount = false, on_hold = false, recurring = false;
};

// The four flags as the description line shows them, from four blanks on; each of
// the sixteen texts made once.
std::string_view flagsText(const Flags& f) {
  // The bits of n must stay those of the return below: 1 distributed, 2 discount, 4 on hold, 8
  // recurring. A voucher distributed and on hold takes text 5, which reads YES, NO, YES, NO. The
  // texts are static, so the returned view stays valid.
  static const std::array<std::string, 16> texts = [] {
    std::array<std::string, 16> t;
    const auto yesNo = [](unsigned n, unsigned bit) { return (n & bit) != 0 ? "YES" : "NO "; };
    for (unsigned n = 0; n < t.size(); ++n)
      t[n] = std::string("    ") + yesNo(n, 1) + "     " + yesNo(n, 2) + "     " + yesNo(n, 4) + "    " + yesNo(n, 8);
    return t;
  }();
  return texts[(f.distributed ? 1u : 0u) | (f.discount ? 2u : 0u) | (f.on_hold ? 4u : 0u) | (f.recurring ? 8u : 0u)];
}

Flags flagsOf(const records::Voucher& v) {
  Flags f;
  f.distributed = v.InvoicePosted == "D";
  // A discount counts as taken only on a voucher paid in full by its discount date. The dates are
  // compared as YYMMDD text: a check of 240310 is in time for 240315.
  f.discount = !v.DiscountAmount.isZero() && v.PaidToDate == v.InvoiceAmount && v.CheckDate <= v.DiscountDate;
  f.on_hold = v.PayStatus == "H";
  f.recurring = v.Recurring == "Y" || v.Recurring == "B";
  return f;
}

// Invoices are split by whether the voucher is posted and payments by whether the payment is, so
// that printRecap can work out the open amount before the last posting from the posted pair alone.
struct Recap {
  Cents invoices, distributions, posted_invoices, new_invoices, posted_payments, new_payments, new_discounts;
};

// The distribution fields of both layouts, found when the code is built.
struct DistributionFields {
  const records::Field &VoucherNo, &DistAccount, &DistSub, &DistAmount;
  const records::Field* CompanyCode;  // SFDISTR only
  const records::Field* DistReference;
  const records::Field* DistMark;
};

consteval DistributionFields distributionFieldsOf(const records::Layout& l) {
  return {l.field("VoucherNo"), l.field("DistAccount"), l.field("DistSub"), l.field("DistAmount"),
          l.fieldIfAny("CompanyCode"), l.fieldIfAny("DistReference"), l.fieldIfAny("DistMark")};
}

constexpr DistributionFields kMultiFundDistribution = distributionFieldsOf(records::kDistributionLayout);
constexpr DistributionFields kSingleFundDistribution = distributionFieldsOf(records::kSingleFundDistributionLayout);
// The three pointers are followed without a null test wherever single_fund is set; this makes a
// layout that lacks one of the fields fail the build instead.
static_assert(records::kSingleFundDistributionLayout.hasField("CompanyCode") &&
              records::kSingleFundDistributionLayout.hasField("DistReference") &&
              records::kSingleFundDistributionLayout.hasField("DistMark"));
// Where both voucher layouts keep the vendor.
constexpr const records::Field& kStoredVendorKey = records::kInvoiceLayout.field("VendorKey");
// byVendor compares the vendor in the raw record through kStoredVendorKey whichever layout is in
// use, so both must start the field at the same place.
static_assert(records::kSingleFundVoucherLayout.field("VendorKey").pos == kStoredVendorKey.pos);
constexpr const records::Field& kVendorKeyField = records::kVendorLayout.field("VendorKey");
// The separated report reads the single-fund layout only.
constexpr const records::Layout& kSingleFundDist = records::kSingleFundDistributionLayout;

// The three read-ahead helpers only save reads. Each may answer nothing, and the code then reads
// the file itself; a new use of them has to keep that second way.
class CombinedReport {
 public:
  // The heading callback holds `this`, and context, setup and options are kept by reference, so
  // the object must stay where it was built and must not outlive them.
  CombinedReport(frame::ProgramContext& ctx, const Setup& setup, const Options& opt)
      : ctx_(ctx), setup_(setup), opt_(opt), pages_(ctx, [this](frame::PageMachine& m) { heading(m); }),
        dist_(opt.single_fund ? kSingleFundDistribution : kMultiFundDistribution),
        totals_(ctx, kDistributionFile, dist_.VoucherNo, dist_.DistAmount, opt.range_start, opt.range_end),
        vendor_counts_(ctx, kVoucherFile, opt.range_start, opt.range_end),
        descriptions_(ctx, kDescriptionFile, opt.range_start, opt.range_end) {}

  void run() {
    // The separated report replaces this line with the property/company's own at the start of each
    // one.
    if (!opt_.single_fund) second_line_ = opt_.cash_heading;
    // separated() prints a recap after each property/company, so it returns here before the common
    // one.
    if (opt_.separated) {
      separated();
      return;
    }
    if (opt_.vendor_order) byVendor();
    else byVoucherNumber();
    printRecap();
  }

 private:
  void heading(frame::PageMachine& m) {
    frame::WideHeading h;
    h.title = recap_page_ ? "***** Voucher Recap *****" : setup_.title;
    h.second_line = second_line_;
    h.company = &setup_.company;
    h.period = "Period Ending " + opt_.ending_shown;
    frame::PrintWideHeading(m, h);
    // The recap's lines have no voucher columns, so its page stops at the title block.
    if (recap_page_) return;
    PrintLine(ctx_.report, "Vendor - Key");
    PrintLine(ctx_.report, kColumnHeads1);
    PrintLine(ctx_.report, kColumnHeads2);
    PrintLine(ctx_.report, frame::WideRule());
  }

  void byVoucherNumber() {
    // The walk starts at the first voucher not below the range and goes on until a read fails. It
    // does not stop at the range's end: handleVoucher drops the vouchers beyond it.
    std::string key = opt_.range_start;
    records::Voucher v;
    frame::VoucherDamage damage;
    for (int st = frame::LoadVoucher(ctx_, store::Op::GetGreaterOrEqual, 0, key, v, kVoucherFile, damage);
         st == store::status::kOk;
         st = frame::LoadVoucher(ctx_, store::Op::GetNext, 0, key, v, kVoucherFile, damage)) {
      // handleVoucher takes the voucher by value because it rewrites the payment fields to suit
      // the ending date.
      handleVoucher(std::move(v), nullptr, damage);
    }
  }

  void byVendor() {
    // Counted ahead of the walk, so that the first vendor can already be passed over.
    vendor_counts_.count();
    std::string vendor_key(25, ' ');
    bool any_voucher = false, passed_over = false;
    for (int st = frame::CallRecordManager(ctx_, store::Op::GetFirst, kVendorFile, vendor_key, 1).code();
         st == store::status::kOk;
         st = frame::CallRecordManager(ctx_, store::Op::GetNext, kVendorFile, vendor_key, 1).code()) {
      // With the range counted, a vendor with no voucher in it would print nothing:
      // it is passed over by its key alone.
      const std::string& vendor_record = ctx_.file(kVendorFile).RecordBuffer;
      // Three answers are possible: 0 passes the vendor over, a higher count tells when its last
      // voucher in the range has been read, and nothing means that all its vouchers must be read.
      std::optional<uint32_t> in_range = vendor_counts_.of(records::getText(vendor_record, kVendorKeyField));
      if (in_range == 0u) {
        passed_over = true;
        continue;
      }
      const frame::VendorValues vendor = frame::LoadVendor(vendor_record);
      std::string key = vendor.VendorKey;
      records::Voucher v;
      frame::VoucherDamage damage;
      int vst = frame::CallRecordManager(ctx_, store::Op::GetEqual, kVoucherFile, key, 1).code();
      if (vst != store::status::kOk) continue;
      // Set for a voucher outside the range too, since the message at the end is about a file
      // without vouchers, not about an empty selection.
      any_voucher = true;
      // A voucher outside the range is left out whatever else it holds: it is passed
      // over by its number alone, without reading the rest of the record.
      const std::string& record = ctx_.file(kVoucherFile).RecordBuffer;
      // GetNext by key 1 runs on into the next vendor, so the stored vendor is compared after each
      // read. `record` refers to the file's buffer and therefore shows the record read last.
      for (; vst == store::status::kOk && records::getText(record, kStoredVendorKey) == vendor.VendorKey;
           vst = frame::CallRecordManager(ctx_, store::Op::GetNext, kVoucherFile, key, 1).code()) {
        const std::string_view voucher_no = frame::StoredVoucherNo(ctx_, kVoucherFile);
        if (voucher_no < opt_.range_start || voucher_no > opt_.range_end) {
          // Vouchers passed over here do not reach handleVoucher, where Esc is otherwise looked
          // for; without this call a long run of them could not be broken off.
          pages_.checkForEsc();
          continue;
        }
        frame::DecodeVoucher(ctx_, kVoucherFile, v, damage);
        handleVoucher(std::move(v), &vendor, damage);
        // The vendor's vouchers after its last one in the range would all be passed over.
        if (in_range && --*in_range == 0 && vendor_counts_.current()) break;
      }
      vendorTotal();
    }
    // Passing over leaves any_voucher false even for vendors with vouchers outside the range. The
    // second walk settles that, and it runs only when no voucher was met and some vendor was
    // passed over.
    if (!any_voucher && !(passed_over && anyVendorWithVouchers())) noVouchersOnFile();
  }

  // Whether some vendor has a voucher, in range or not: what decides between an
  // empty report and "No Vouchers on File" when vendors were passed over by count.
  bool anyVendorWithVouchers() {
    std::string vendor_key(25, ' ');
    for (int st = frame::CallRecordManager(ctx_, store::Op::GetFirst, kVendorFile, vendor_key, 1).code();
         st == store::status::kOk;
         st = frame::CallRecordManager(ctx_, store::Op::GetNext, kVendorFile, vendor_key, 1).code()) {
      std::string key = frame::LoadVendor(ctx_.file(kVendorFile).RecordBuffer).VendorKey;
      // The first vendor with a voucher settles the question, so the whole vendor file is walked
      // only when none has one.
      if (frame::CallRecordManager(ctx_, store::Op::GetEqual, kVoucherFile, key, 1).ok()) return true;
    }
    return false;
  }

  [[noreturn]] void noVouchersOnFile() {
    frame::ShowMessage(ctx_, {.clear = true});
    frame::ShowMessage(ctx_, {.text = "No Vouchers on File", .row = 12, .column = 15, .reverse = true});
    frame::ShowMessage(ctx_, {.text = "Press <ENTER> to Return to Menu", .row = 14, .column = 15});
    frame::ReadKey(ctx_);
    // Ends the program here, so no recap follows and the callers need no path for a return.
    frame::EndProgram();
  }

  // Decides whether a voucher belongs in the report, views it as of the ending date, prints it or
  // only checks it, and then adds it to the recap. The range is tested again here because the walk
  // by number does not test it.
  void handleVoucher(records::Voucher v, const frame::VendorValues* vendor, const frame::VoucherDamage& damage) {
    pages_.checkForEsc();
    if (damage.any()) {
      // Its dates cannot place it and its amounts cannot be counted: within the
      // range and cash account it is shown and named whatever the ending date and
      // the open-only choice say.
      if (v.VoucherNo < opt_.range_start || v.VoucherNo > opt_.range_end) return;
      if (opt_.cash_account != 0 && v.CashAccount[0] != opt_.cash_account) return;
      printDamaged(v, vendor, damage);
      return;
    }
    if (v.InvoiceDate > opt_.ending) return;
    if (v.VoucherNo < opt_.range_start || v.VoucherNo > opt_.range_end) return;
    if (opt_.cash_account != 0 && v.CashAccount[0] != opt_.cash_account) return;
    if (v.CheckDate > opt_.ending) {
      // The payment was made after the ending date: as of that date it is unpaid.
      v.PaidToDate = Cents(0);
      v.CheckNo = "      ";
      v.CheckDate = "000000";
      v.PaymentPosted = " ";
      // Cleared with the payment, so that flagsOf shows no discount for a check that was not yet
      // written on the ending date.
      v.DiscountAmount = Cents(0);
    }
    // A sixth character of 0 marks a whole voucher: 000100 is whole, 000101 a part. A shorter
    // number counts as a part, and the size test keeps the index within the text.
    const bool partial = v.VoucherNo.size() < 6 || v.VoucherNo[5] != '0';
    // A part without a check date is left out altogether. That includes a part paid after the
    // ending date, whose date was set to 000000 just above.
    if (partial && records::numericValue(v.CheckDate) == 0) return;
    // The flags belong to this voucher whether it is listed or not: the recap's
    // new discounts follow its own discount flag.
    const Flags flags = flagsOf(v);
    // A paid voucher left off the open-only list still has its distributions added up: the recap
    // below reads dist_total_ and would otherwise take the total of the voucher before it.
    if (opt_.open_only && v.PaidToDate == v.InvoiceAmount) {
      distributionCheck(v, flags, false);
    } else {
      printVoucher(v, flags, partial, vendor);
      if (!partial) vendor_open_ += v.InvoiceAmount - v.PaidToDate;
    }
    // Parts stay out of the invoice and distribution sums, as they do out of the vendor's open
    // amount; only their payments reach the recap.
    if (!partial) {
      recap_.invoices += v.InvoiceAmount;
      recap_.distributions += dist_total_;
      (v.InvoicePosted == "D" ? recap_.posted_invoices : recap_.new_invoices) += v.InvoiceAmount;
    }
    // Whole vouchers and parts both count here once they have a check number and a date. A payment
    // made after the ending date has had both reset and adds nothing.
    if (v.CheckNo != "      " && !v.CheckNo.empty() && records::numericValue(v.CheckDate) != 0) {
      if (v.PaymentPosted == "P") {
        recap_.posted_payments += v.PaidToDate;
      } else {
        recap_.new_payments += v.PaidToDate;
        if (flags.discount) recap_.new_discounts += v.DiscountAmount;
      }
    }
  }

  void printVoucher(const records::Voucher& v, const Flags& flags, bool partial, const frame::VendorValues* vendor) {
    // The first page waits for the first voucher that is printed, so a run that selects none goes
    // straight to the recap page.
    if (!started_) {
      started_ = true;
      pages_.newPage();
    }
    pages_.makeRoom(2);
    // By number, each voucher gets a vendor heading of its own; in vendor order, only a change of
    // vendor brings one.
    if (!opt_.vendor_order || v.VendorKey != last_vendor_) vendorHeading(v.VendorKey, vendor);
    // Kept in a member because in a detailed listing readDistributions prints it, just ahead of
    // the first distribution.
    description_ = descriptionOf(v);
    detailLine(v, v.InvoiceAmount, v.DiscountAmount, v.PaidToDate);
    if (partial) {
      PrintLine(ctx_.report, " *Partial");
    } else {
      PrintLine(ctx_.report);
      distributionCheck(v, flags, opt_.detail);
    }
    if (!opt_.detail || partial) {
      descriptionLine(flags, true);
    } else {
      PrintFromColumn(ctx_.report, 67, "=============");
      PrintLine(ctx_.report);
    }
  }

  // A damaged voucher's line, its unreadable amounts as 0, marked, and a line that
  // names it; it counts in no total, so the totals stay those of the sound vouchers.
  void printDamaged(const records::Voucher& v, const frame::VendorValues* vendor, const frame::VoucherDamage& damage) {
    if (!started_) {
      started_ = true;
      pages_.newPage();
    }
    pages_.makeRoom(2);
    if (!opt_.vendor_order || v.VendorKey != last_vendor_) vendorHeading(v.VendorKey, vendor);
    // This also sets vendor_printed_, so a vendor shown only with damaged vouchers still gets its
    // total line.
    detailLine(v, v.InvoiceAmount, v.DiscountAmount, v.PaidToDate);
    PrintLine(ctx_.report, " *Damaged");
    PrintFromColumn(ctx_.report, 29, "*** Voucher " + v.VoucherNo + " of vendor " + v.VendorKey + " is damaged (" +
                                  damage.named() + "): left out of the totals");
    PrintLine(ctx_.report);
  }

  // The detail line, left open; the separated report gives a property/company's
  // share of the amounts.
  void detailLine(const records::Voucher& v, Cents amount, Cents discount, Cents paid) {
    // The value lists are kept from line to line, so that a line allocates none.
    std::vector<frame::UsingValue>& first = line_values_[0];
    first.clear();
    // Without its last character 000101 shows as 00010, like its whole voucher 000100; the
    // caller's *Partial mark tells them apart.
    first.emplace_back(v.VoucherNo.substr(0, 5));
    addDate(first, v.InvoiceDate);
    first.emplace_back(v.InvoiceNo);
    addDate(first, v.DueDate);
    first.emplace_back(amount);
    first.emplace_back(discount);
    std::vector<frame::UsingValue>& dates = line_values_[1];
    dates.clear();
    addDate(dates, v.DiscountDate);
    addDate(dates, v.CheckDate);
    std::vector<frame::UsingValue>& check = line_values_[2];
    check.clear();
    check.emplace_back(v.CheckNo);
    check.emplace_back(v.PoNumber);
    check.emplace_back(paid);
    PrintText(ctx_.report, frame::printUsing(kInvoiceMask, first));
    PrintText(ctx_.report, frame::printUsing(kDatesMask, dates));
    PrintText(ctx_.report, frame::printUsing(kCheckMask, check));
    vendor_printed_ = true;
  }

  // Single-fund vouchers carry their text in the voucher record. For the others the read-ahead
  // list is asked first, and the file is searched only when the list gives nothing. A failed
  // search returns 25 blanks, as the list does for a voucher without a description.
  std::string descriptionOf(const records::Voucher& v) {
    if (opt_.single_fund) return v.VoucherDescription;
    if (std::optional<std::string> read_ahead = descriptions_.of(v.VoucherNo)) return std::move(*read_ahead);
    std::string key = v.VoucherNo;
    const frame::Status st = frame::CallRecordManager(ctx_, store::Op::GetEqual, kDescriptionFile, key, 0);
    if (!st.ok()) return std::string(25, ' ');
    return std::string(records::getText(ctx_.file(kDescriptionFile).RecordBuffer,
                                        records::kVoucherDescriptionLayout.field("VoucherDescription")));
  }

  // The separated report has no balance message and its flags stand two columns
  // further left.
  void descriptionLine(const Flags& f, bool with_message, int flags_column = 95) {
    PrintFromColumn(ctx_.report, 29, description_);
    if (with_message && balance_ != kBalanced) PrintFromColumn(ctx_.report, 70, kBalanceMessages[balance_]);
    PrintFromColumn(ctx_.report, flags_column, flagsText(f));
    PrintLine(ctx_.report);
  }

  // Returns a copy, because the next read of the distribution file overwrites the buffer.
  std::string field(const records::Field& f) const {
    return std::string(records::getText(ctx_.file(kDistributionFile).RecordBuffer, f));
  }

  // `account` is main and sub account run together, four characters each. The chart is a file with
  // its own buffer, so this lookup can stand in the middle of a walk of the distributions.
  std::string accountName(const std::string& account) {
    std::string key = account;
    if (!frame::CallRecordManager(ctx_, store::Op::GetEqual, kChartFile, key, 0).ok()) return "ACCT NOT FOUND";
    return std::string(
        records::getText(ctx_.file(kChartFile).RecordBuffer, records::kChartLayout.field("ChartTitle")));
  }

  // Leaves the voucher's total in dist_total_ and its verdict in balance_, which the description
  // line and the recap read afterwards. Without a listing a total read ahead will do; a listing,
  // or a total that is not known, needs the distributions one by one.
  void distributionCheck(const records::Voucher& v, const Flags& flags, bool listing) {
    dist_total_ = Cents(0);
    balance_ = kBalanced;
    bool listed_any = false;
    if (const std::optional<Cents> total = listing ? std::nullopt : totals_.of(v.VoucherNo)) dist_total_ = *total;
    else listed_any = readDistributions(v, flags, listing);
    const Cents open = v.InvoiceAmount - v.PaidToDate;
    // Overpaid means that the open amount has the opposite sign to the invoice: 100.00 with 120.00
    // paid leaves -20.00, and a credit of -100.00 with -120.00 paid leaves 20.00.
    if ((v.InvoiceAmount > Cents(0) && open < Cents(0)) || (v.InvoiceAmount < Cents(0) && open > Cents(0)))
      balance_ = kOverPayment;
    // Tested last, so that distributions that differ from the invoice displace an overpayment:
    // only one message fits on the line.
    if (v.InvoiceAmount != dist_total_) balance_ = kOutOfBalance;
    if (!listing) return;
    if (listed_any) endDistributionLine("");
    pages_.makeRoom(3);
    PrintFromColumn(ctx_.report, 67, "-------------");
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 56, "Total ===> " + frame::printUsing(kAmountMask, {dist_total_}));
    if (balance_ != kBalanced) PrintFromColumn(ctx_.report, 86, kBalanceMessages[balance_]);
    PrintLine(ctx_.report);
    countOneMore();
  }

  // The voucher's distributions into its total, listed when `listing`; whether any
  // was listed.
  bool readDistributions(const records::Voucher& v, const Flags& flags, bool listing) {
    std::string key = v.VoucherNo;
    bool listed_any = false;
    // GetNext runs on into the next voucher's distributions, so the number is compared after each
    // read.
    for (int st = frame::CallRecordManager(ctx_, store::Op::GetEqual, kDistributionFile, key, 0).code();
         st == store::status::kOk && field(dist_.VoucherNo) == v.VoucherNo;
         st = frame::CallRecordManager(ctx_, store::Op::GetNext, kDistributionFile, key, 0).code()) {
      const std::string account = field(dist_.DistAccount), sub = field(dist_.DistSub);
      // Read before the test for an empty line, so that a damaged amount is noted for the recap
      // even when the line is then skipped.
      const Cents amount = distributionAmount(v.VoucherNo, dist_.DistAmount);
      // A line with neither account nor amount is not listed; as its amount is zero, the total is
      // the same without it.
      if (account == "    " && sub == "    " && amount.isZero()) continue;
      if (listing) {
        const std::string acct4 = records::ZeroFill(account, 4), sub4 = records::ZeroFill(sub, 4);
        const std::string name = accountName(acct4 + sub4);
        // The block's first line is the voucher's description; each later
        // distribution ends the one before it, ahead of any page break.
        if (listed_any) endDistributionLine(" ");
        pages_.makeRoom(2);
        if (!listed_any) descriptionLine(flags, false);
        listed_any = true;
        std::string line = frame::printUsing(kDistributionMask, {acct4, sub4, name, amount});
        if (opt_.single_fund) {
          line = frame::printUsing(kCompanyMask, {field(*dist_.CompanyCode)}) + line;
          if (opt_.extra_fields) line += " " + field(*dist_.DistReference) + " " + field(*dist_.DistMark);
        }
        // The company prefix is seven characters wide, six for the code and a blank. Starting it
        // at column 19 instead of 26 keeps the accounts and amounts in the same columns in both
        // forms.
        PrintFromColumn(ctx_.report, opt_.single_fund ? 19 : 26, line);
      }
      dist_total_ += amount;
    }
    return listed_any;
  }

  // A distribution line is printed open and counted at once; it is ended before the
  // next page-break test, so that a form feed and the next heading never land at
  // the end of it, and the count stays the one the page layout keeps.
  void endDistributionLine(std::string_view trailing) { PrintLine(ctx_.report, trailing); }

  // The total block of a distribution listing counts three lines where it prints two.
  void countOneMore() { pages_.countHeadingAs(pages_.lineCount() + 1); }

  void vendorHeading(const std::string& vendor_key, const frame::VendorValues* vendor) {
    std::string name;
    // In vendor order the caller hands the vendor over, so no lookup in the vendor file falls
    // between the steps of the walk through it. The other callers have only the key and look the
    // name up.
    if (vendor != nullptr) {
      name = vendor->VendorPrintName;
    } else {
      std::string key = vendor_key;
      name = frame::CallRecordManager(ctx_, store::Op::GetEqual, kVendorFile, key, 0).ok()
                 ? frame::LoadVendor(ctx_.file(kVendorFile).RecordBuffer).VendorPrintName
                 : "VENDOR NOT FOUND";
    }
    pages_.makeRoom(4);
    PrintText(ctx_.report, name);
    PrintFromColumn(ctx_.report, 26, " - " + vendor_key);
    PrintLine(ctx_.report);
    // The callers compare with this to print one heading a vendor. printRecap empties it, so the
    // next property/company starts with a heading even for the same vendor.
    last_vendor_ = vendor_key;
  }

  void vendorTotal() {
    // Called after vendors that printed nothing as well. Only detailLine sets the flag, and
    // vendor_open_ grows only after a printed line, so nothing is lost by returning here.
    if (!vendor_printed_) return;
    pages_.makeRoom(4);
    PrintFromColumn(ctx_.report, 30, "------------");
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, "Total Open Amount For Vendor" + frame::printUsing("##,###,###.## ", {vendor_open_}));
    PrintFromColumn(ctx_.report, 30, "============");
    PrintLine(ctx_.report);
    PrintLine(ctx_.report);
    vendor_open_ = Cents(0);
    vendor_printed_ = false;
  }

  void recapLine(const std::string& label, Cents amount) {
    std::string line = label;
    // Dashes fill the label to 63 characters so that the amounts stand in one column; a label of
    // 20 gets 43 of them, and a longer label stays whole.
    if (line.size() < 63) line.append(63 - line.size(), '-');
    PrintLine(ctx_.report, line + frame::printUsing(kRecapMask, {amount}));
  }

  // An amount of the distribution in the buffer; one the record cannot hold counts
  // as 0 and its voucher is named before the recap, whose distribution total then
  // shows the difference.
  Cents distributionAmount(const std::string& voucher_no, const records::Field& f) {
    try {
      return records::getAmount(ctx_.file(kDistributionFile).RecordBuffer, f);
    } catch (const records::MbfRangeError&) {
      const std::string name = voucher_no + " (" + std::string(f.name) + ")";
      // Each name is kept once, because the separated report reads the same distribution several
      // times: in its scan, for the share and for the listing.
      if (std::find(damaged_distributions_.begin(), damaged_distributions_.end(), name) ==
          damaged_distributions_.end())
        damaged_distributions_.push_back(name);
      return Cents(0);
    }
  }

  void nameDamagedDistributions() {
    for (const std::string& name : damaged_distributions_) {
      // Damaged distributions can belong to vouchers that were not printed, so the first page may
      // still have to be started here.
      if (!started_) {
        started_ = true;
        pages_.newPage();
      }
      pages_.makeRoom(1);
      PrintLine(ctx_.report, "*** Distribution of voucher " + name + " is damaged: counted as 0.00");
    }
    damaged_distributions_.clear();
  }

  void printRecap() {
    // Comes before recap_page_ is set, so that these lines stand under the voucher heading and not
    // under the recap's.
    nameDamagedDistributions();
    // Set before newPage(), whose heading reads it to choose the title and leave out the column
    // heads.
    recap_page_ = true;
    pages_.newPage();
    const Recap& r = recap_;
    const std::string& method = setup_.company.AccountingMethod;
    if (method == "C" || method == "c") {
      recapLine("Total Open Voucher Amount", r.new_invoices);
    } else {
      // Posted invoices of 500.00 less posted payments of 300.00 give 200.00 open before the last
      // posting.
      recapLine("Open A/P (Prior to Last Posting)", r.posted_invoices - r.posted_payments);
      recapLine("New Invoices (Since Last Posting)", r.new_invoices);
      PrintLine(ctx_.report);
    }
    recapLine("Total Payments (Since Last Posting)", r.new_payments);
    recapLine("  Total Discounts Taken", r.new_discounts);
    recapLine("Net Payments (Since Last Posting)", r.new_payments - r.new_discounts);
    PrintLine(ctx_.report);
    // With those 200.00, new payments of 120.00 and new invoices of 150.00 give 230.00. The
    // payments enter in full, before discounts.
    recapLine("Open A/P To Date", r.posted_invoices - r.posted_payments - r.new_payments + r.new_invoices);
    PrintLine(ctx_.report, frame::WideRule());
    PrintLine(ctx_.report);
    PrintLine(ctx_.report);
    recapLine("Total Invoice Amounts On File", r.invoices);
    recapLine("Total Distributions On File", r.distributions);
    if (r.invoices != r.distributions) {
      PrintFromColumn(ctx_.report, 66, "OUT OF BALANCE");
      PrintLine(ctx_.report);
    }
    PrintLine(ctx_.report, frame::WideRule());
    pages_.endSection();
    // The separated report starts each property/company as a report of its own.
    recap_ = Recap{};
    recap_page_ = false;
    started_ = false;
    last_vendor_.clear();
    pages_.startSection();
    pages_.restartPageNumbers();
  }

  // ---- The report separated by property/company (single fund) ----

  struct ScanRecord {
    std::string company, voucher_no, vendor_key, account, sub, reference, mark;
    Cents amount, discount;
  };

  // Copies the fields it needs out of the buffer, because the walks made while a share is handled
  // read the same file and refill it.
  ScanRecord scanRecord() {
    ScanRecord r;
    r.company = field(kSingleFundDist.field("CompanyCode"));
    r.voucher_no = field(kSingleFundDist.field("VoucherNo"));
    r.vendor_key = field(kSingleFundDist.field("VendorKey"));
    r.account = field(kSingleFundDist.field("DistAccount"));
    r.sub = field(kSingleFundDist.field("DistSub"));
    r.reference = field(kSingleFundDist.field("DistReference"));
    r.mark = field(kSingleFundDist.field("DistMark"));
    r.amount = distributionAmount(r.voucher_no, kSingleFundDist.field("DistAmount"));
    r.discount = distributionAmount(r.voucher_no, kSingleFundDist.field("DistDiscount"));
    return r;
  }

  // The distributions of key 3 from `start` while their first `same` key characters
  // stay those of `start`.
  template <typename Each>
  void forDistributions(const std::string& start, size_t same, Each each) {
    // Company and voucher number make up the first 12 key characters. A `same` of 12 keeps to one
    // voucher; 11 ignores the number's last character and so takes 000100 together with its parts,
    // such as 000101.
    std::string key = start;
    for (int st = frame::CallRecordManager(ctx_, store::Op::GetGreaterOrEqual, kDistributionFile, key, 3).code();
         st == store::status::kOk;
         st = frame::CallRecordManager(ctx_, store::Op::GetNext, kDistributionFile, key, 3).code()) {
      const ScanRecord r = scanRecord();
      if ((r.company + r.voucher_no).compare(0, same, start, 0, same) != 0) break;
      // `each` may read other files but must leave the distributions alone, since GetNext goes on
      // from the record just read.
      each(r);
    }
  }

  std::string propertyLine(const std::string& code) {
    return frame::PropertyCompanyLine(ctx_, kCompanyListFile, code).value_or(code + "- PROPERTY/COMPANY NOT FOUND");
  }

  // The key value after which the scan goes on: the other distributions of the
  // voucher in this property/company come before it.
  std::string scanKeyAfter(const ScanRecord& r) const {
    // Key 2 ends with the voucher number, so all of the voucher's distributions there share this
    // value. Key 3 has eight more characters after it; filled with 0x7F they sort after blanks,
    // digits and letters.
    if (opt_.vendor_order) return r.company + r.vendor_key + r.voucher_no;
    return r.company + r.voucher_no + std::string(8, '\x7f');
  }

  void separated() {
    // Key 2 runs by company, vendor and voucher number, key 3 by company and voucher number.
    const int key_number = opt_.vendor_order ? 2 : 3;
    // The blanks put the start at the lowest company. For a company with a code the range start
    // narrows nothing, which is why handleShare tests the range itself.
    std::string key = opt_.vendor_order ? std::string(11, ' ') + opt_.range_start
                                        : std::string(6, ' ') + opt_.range_start + std::string(8, ' ');
    int st = frame::CallRecordManager(ctx_, store::Op::GetGreaterOrEqual, kDistributionFile, key, key_number).code();
    if (st != store::status::kOk) noVouchersOnFile();
    ScanRecord r = scanRecord();
    while (st == store::status::kOk) {
      // A copy, because r is replaced inside the loop and the group must still be compared with
      // its first record.
      const std::string company = r.company;
      second_line_ = propertyLine(company);
      std::string vendor_handled;
      while (st == store::status::kOk && r.company == company) {
        // One pass handles a whole voucher, though r is only one of its distributions: the share
        // and the listing read the others, and scanKeyAfter then steps over them.
        handleShare(r);
        vendor_handled = r.vendor_key;
        key = scanKeyAfter(r);
        // Searches afresh from the key instead of using GetNext, because handleShare has walked
        // the same file by key 3 in between.
        st = frame::CallRecordManager(ctx_, store::Op::GetGreater, kDistributionFile, key, key_number).code();
        if (st == store::status::kOk) r = scanRecord();
        // r is already the next record here, so its vendor is compared with the one just handled.
        // The company's last vendor gets its total after the loop.
        if (opt_.vendor_order && st == store::status::kOk && r.company == company && r.vendor_key != vendor_handled)
          vendorTotal();
      }
      if (opt_.vendor_order) vendorTotal();
      printRecap();
    }
  }

  struct Share {
    Cents amount, discount, paid;
  };

  Share wholeShare(const records::Voucher& v, const std::string& company, bool discount_taken) {
    Share s;
    const std::string start = company + v.VoucherNo + std::string(8, ' ');
    // Takes the voucher and its parts in one walk. Lines of 60.00 and 40.00 on 000100 and one of
    // 30.00 on the paid part 000101 give an amount of 100.00 and 30.00 paid.
    forDistributions(start, 11, [&](const ScanRecord& d) {
      if (d.voucher_no.size() == 6 && d.voucher_no[5] == '0') {
        s.amount += d.amount;
        if (discount_taken) s.discount += d.discount;
        return;
      }
      // A distribution of a part voucher counts as paid when the part was paid by
      // the ending date. A part whose check date is "000000" has no check at all:
      // it is unpaid, as the combined report and the part's own listing take it.
      std::string part_key = d.voucher_no;
      records::Voucher part;
      frame::VoucherDamage part_damage;  // a damaged part is named where it is scanned itself
      if (frame::LoadVoucher(ctx_, store::Op::GetEqual, 0, part_key, part, kVoucherFile, part_damage) ==
              store::status::kOk &&
          !part_damage.any() && records::numericValue(part.CheckDate) != 0 && part.CheckDate <= opt_.ending)
        s.paid += d.amount;
    });
    // A voucher paid in full has its whole share paid, whatever its parts added up to, so its open
    // share is zero.
    if (v.PaidToDate == v.InvoiceAmount) s.paid = s.amount;
    return s;
  }

  Share partShare(const records::Voucher& v, const std::string& company) {
    Share s;
    forDistributions(company + v.VoucherNo + std::string(8, ' '), 12, [&](const ScanRecord& d) { s.paid += d.amount; });
    // The caller asks only for parts paid by the ending date, so amount and paid are the same sum;
    // the discount stays zero.
    s.amount = s.paid;
    return s;
  }

  void handleShare(const ScanRecord& r) {
    pages_.checkForEsc();
    std::string key = r.voucher_no;
    records::Voucher v;
    frame::VoucherDamage damage;
    // Distributions whose voucher cannot be loaded add neither a line nor a total, and the scan
    // goes on behind them.
    if (frame::LoadVoucher(ctx_, store::Op::GetEqual, 0, key, v, kVoucherFile, damage) != store::status::kOk) return;
    if (damage.any()) {
      if (v.VoucherNo >= opt_.range_start && v.VoucherNo <= opt_.range_end) printDamaged(v, nullptr, damage);
      return;
    }
    if (v.InvoiceDate <= opt_.ending && v.CheckDate > opt_.ending) {
      v.PaidToDate = Cents(0);
      v.CheckNo = "      ";
      v.CheckDate = "000000";
      v.PaymentPosted = " ";
    }
    const Flags flags = flagsOf(v);
    const bool partial = v.VoucherNo.size() < 6 || v.VoucherNo[5] != '0';
    Share share;
    if (!partial) share = wholeShare(v, r.company, flags.discount);
    else if (v.CheckDate <= opt_.ending && v.CheckDate != "000000") share = partShare(v, r.company);
    else return;
    if (v.InvoiceDate > opt_.ending) return;
    // Governs the printing and the vendor's open amount; the recap below is added to either way.
    const bool listed = !(v.VoucherNo < opt_.range_start || v.VoucherNo > opt_.range_end) &&
                        !(opt_.open_only && v.PaidToDate == v.InvoiceAmount);
    if (listed) {
      if (!started_) {
        started_ = true;
        pages_.newPage();
      }
      pages_.makeRoom(3);
      if (!opt_.vendor_order || v.VendorKey != last_vendor_) vendorHeading(v.VendorKey, nullptr);
      description_ = v.VoucherDescription;
      detailLine(v, share.amount, share.discount, share.paid);
      if (partial) {
        PrintLine(ctx_.report, " *Partial");
      } else {
        PrintLine(ctx_.report);
        if (opt_.detail) shareListing(v, r.company, flags);
      }
      if (!opt_.detail || partial) {
        descriptionLine(flags, false, 93);
      } else {
        PrintFromColumn(ctx_.report, 67, "=============");
        PrintLine(ctx_.report);
      }
      if (partial) PrintLine(ctx_.report);
      if (!partial) vendor_open_ += share.amount - share.paid;
    }
    if (!partial) {
      recap_.invoices += share.amount;
      // A share is itself the sum of distributions, so both sums get the same amount and the
      // recap's balance test finds them equal.
      recap_.distributions += share.amount;
      (v.InvoicePosted == "D" ? recap_.posted_invoices : recap_.new_invoices) += share.amount;
    }
    // Only a voucher whose paid amount equals its invoice amount counts as a payment here, and it
    // adds this property/company's share, not the full amount of the check.
    if (v.PaidToDate == v.InvoiceAmount && v.CheckNo != "      " && !v.CheckNo.empty()) {
      if (v.PaymentPosted == "P") {
        recap_.posted_payments += share.paid;
      } else {
        recap_.new_payments += share.paid;
        if (flags.discount) recap_.new_discounts += share.discount;
      }
    }
  }

  // The distributions of one whole voucher in one property/company, with their total.
  void shareListing(const records::Voucher& v, const std::string& company, const Flags& flags) {
    Cents total;
    bool any_record = false, listed_any = false;
    forDistributions(company + v.VoucherNo + std::string(8, ' '), 12, [&](const ScanRecord& d) {
      any_record = true;
      if (d.account == "    " && d.sub == "    " && d.amount.isZero()) return;
      const std::string acct4 = records::ZeroFill(d.account, 4), sub4 = records::ZeroFill(d.sub, 4);
      const std::string name = accountName(acct4 + sub4);
      if (listed_any) endDistributionLine(" ");
      pages_.makeRoom(3);
      if (!listed_any) descriptionLine(flags, false, 93);
      listed_any = true;
      std::string line = frame::printUsing(kDistributionMask, {acct4, sub4, name, d.amount});
      if (opt_.extra_fields) line += " " + d.reference + " " + d.mark;
      PrintFromColumn(ctx_.report, 26, line);
      total += d.amount;
    });
    // Without any record there is no total block; with nothing but empty lines the block still
    // prints, with a total of zero.
    if (!any_record) return;
    if (listed_any) endDistributionLine("");
    pages_.makeRoom(1);
    PrintFromColumn(ctx_.report, 67, "-----------");
    PrintFromColumn(ctx_.report, 59, "Total ===> " + frame::printUsing("###,###.##", {total}));
    PrintLine(ctx_.report);
    countOneMore();
  }

  frame::ProgramContext& ctx_;
  const Setup& setup_;
  const Options& opt_;
  frame::PageMachine pages_;
  // Must stay declared ahead of totals_: members are built in the order of declaration, and
  // totals_ is built from fields of dist_.
  const DistributionFields& dist_;
  // Only the combined report's check without listing asks it.
  DistributionTotals totals_;
  VendorRangeCounts vendor_counts_;
  VoucherDescriptions descriptions_;
  std::array<std::vector<frame::UsingValue>, 3> line_values_;  // the detail line's, by part
  bool started_ = false, recap_page_ = false;
  std::string last_vendor_;
  // The open amount of the whole vouchers listed since the last vendor total, which sets it back
  // to zero.
  Cents vendor_open_;
  bool vendor_printed_ = false;
  // Holds the result of the latest distributionCheck only, so it has to be read before the next
  // voucher is checked.
  Cents dist_total_;
  int balance_ = kBalanced;
  std::string description_;
  std::vector<std::string> damaged_distributions_;  // "000010 (DistAmount)", in the order met
  std::string second_line_;
  Recap recap_;
};

}  // namespace

void printCombinedReport(frame::ProgramContext& ctx, const Setup& setup, const Options& options) {
  // The temporary lives to the end of this statement, so the heading callback and the references
  // stay valid for the whole run.
  CombinedReport(ctx, setup, options).run();
}

}  // namespace vouchrpt
