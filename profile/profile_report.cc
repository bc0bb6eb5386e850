/*
 * Ages one vendor's vouchers into four sums, then prints the vendor block and the listings asked
 * for. The sums are gathered in a pass over the voucher file before the first line is printed,
 * because the block shows them and the current listing's total is taken from them. A listing reads
 * its own file again and prints voucher by voucher, turning the page by a line count kept against
 * the report channel. On the screen a page ends by waiting for Enter, elsewhere with a form feed.
 */
#include "profile/profile_report.h"

#include <array>

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/report/channel.h"
#include "frame/report/page_machine.h"
#include "frame/report/print_using.h"
#include "frame/screen_text.h"
#include "records/voucher_layouts.h"

namespace profile {

namespace {

using frame::PrintFromColumn;
using frame::PrintLine;
using frame::PrintText;
using records::Cents;
namespace st = store::status;

const std::string kDashes(79, '-');
constexpr const char* kAmountMask = " ###,###.##";
constexpr const char* kDateMask = "\\\\/\\\\/\\\\";
// Beside the paid mark: an invoice date whose month the aging cannot read, aged as current.
constexpr const char* kBadDateMark = "?";

enum class Mode { Current, History };

// A header record is known by either of two voucher numbers. It shares the file with real
// vouchers, so both the aging pass and the listings step over it.
bool isHeader(const records::Voucher& v) { return v.VoucherNo == records::kHeaderVoucherNo || v.VoucherNo == "HEADR0"; }
// The sixth character tells a part from a whole voucher: "012340" is whole, "012341" is a part.
// The size test comes first so that a short number is not read past its end and counts as whole.
bool isPart(const records::Voucher& v) { return v.VoucherNo.size() >= 6 && v.VoucherNo[5] != '0'; }

// Puts a stored YYMMDD date into the month, day, year order of the masks: "870315" gives "03",
// "15", "87". Six blanks give blank fields, but a text shorter than four characters makes substr
// throw.
std::vector<frame::UsingValue> dateFields(const std::string& yymmdd) {
  return {yymmdd.substr(2, 2), yymmdd.substr(4, 2), yymmdd.substr(0, 2)};
}

// Meant for a single run: the sums only grow, so running the same object twice would count the
// vouchers double. It holds references to the context, set-up and request, which must outlive it.
class Profile {
 public:
  Profile(frame::ProgramContext& ctx, const Setup& setup, const Request& r) : ctx_(ctx), setup_(setup), r_(r) {
    using frame::AgeLimitText;
    const frame::AgingLimits& l = setup.limits;
    // With limits 30, 60 and 90 these are built from 31 and 60, from 61 and 90, and from 90 alone.
    // The column before them, "Current", is a fixed text in the block and in the listing heading.
    headings_ = {AgeLimitText(l.period1 + 1) + "-" + AgeLimitText(l.period2) + " Days",
                 AgeLimitText(l.period2 + 1) + "-" + AgeLimitText(l.period3) + " Days",
                 AgeLimitText(l.period3) + " Over" + " Days"};
  }

  // Aging must come first, as it fills the sums and has_vouchers_. The history listing does not
  // depend on has_vouchers_, so a vendor with no current transactions can still have one.
  void run() {
    ageVouchers();
    block();
    if (!has_vouchers_) noCurrentTransactions();
    pageEnd();
    if (r_.show_current && has_vouchers_) listing(Mode::Current);
    if (setup_.keeps_history && r_.show_history) listing(Mode::History);
  }

 private:
  // Lines on the page are the base plus the line ends the channel has counted since the mark: base
  // 3, mark 40 and 50 line ends make 13.
  int lineCount() const { return base_ + static_cast<int>(ctx_.report.line_ends - mark_); }
  void setLineCount(int n) {
    base_ = n;
    mark_ = ctx_.report.line_ends;
  }
  bool onScreen() const { return ctx_.report.OutputKind == 2; }

  frame::InvoiceAge ageOf(const records::Voucher& v) const {
    return frame::AgeOfInvoice(v.InvoiceDate, r_.as_of_day, setup_.limits, frame::MonthTable::ThroughThirteen);
  }

  void ageVouchers() {
    std::string key = r_.vendor.VendorKey;
    records::Voucher v;
    frame::VoucherDamage damage;
    // GetEqual finds the vendor's first voucher by key 1, the vendor key with duplicates, and
    // GetNext follows that key. The vendor's vouchers stand together, so the first one of another
    // vendor ends the loop.
    for (int s = frame::LoadVoucher(ctx_, store::Op::GetEqual, 1, key, v, kVoucherFile, damage);
         s == st::kOk && v.VendorKey == r_.vendor.VendorKey;
         s = frame::LoadVoucher(ctx_, store::Op::GetNext, 1, key, v, kVoucherFile, damage)) {
      if (isHeader(v)) continue;
      // A damaged voucher counts in no column whatever its dates say; the block names it.
      if (frame::AgingDamage(damage).any()) {
        // Only the first number is kept, for the line under the balance. has_vouchers_ is set as
        // well, so that the current listing is still printed and names the damaged voucher.
        if (damaged_ == 0) first_damaged_ = v.VoucherNo;
        ++damaged_;
        has_vouchers_ = true;
        continue;
      }
      // Dates are compared as YYMMDD text, which sorts by year, month and day. A voucher dated
      // later neither counts in a sum nor sets has_vouchers_.
      if (v.InvoiceDate > r_.as_of_stored) continue;
      // A check dated after the as-of date had not yet paid anything: an invoice of 500.00 with
      // 200.00 paid by such a check counts for 500.00, not 300.00.
      const Cents paid = v.CheckDate > r_.as_of_stored ? Cents(0) : v.PaidToDate;
      has_vouchers_ = true;
      buckets_[static_cast<size_t>(ageOf(v).bucket)] += v.InvoiceAmount - paid;
    }
  }

  // The block is the report's first page; like every later page it starts with a
  // look for an Esc typed ahead, which abandons the report.
  void block() {
    frame::AbandonIfEscTyped(ctx_);
    if (onScreen()) {
      frame::ShowMessage(ctx_, {.clear = true});
      frame::Locate(ctx_.screen(), 1, 1);
      frame::CursorOff(ctx_.screen());
    }
    const frame::VendorValues& v = r_.vendor;
    const std::string& phone = v.VendorPhone;
    PrintLine(ctx_.report, std::string(35, ' ') + " Vendor Profile ");
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, "Key:       " + v.VendorKey);
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, "Name:      " + v.VendorPrintName);
    PrintLine(ctx_.report, "Address:   " + v.VendorAddress1);
    PrintFromColumn(ctx_.report, 12, v.VendorAddress2);
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 12, v.VendorCityOnly + ", " + v.VendorStateOnly + " " + v.VendorZip);
    PrintLine(ctx_.report);
    PrintLine(ctx_.report);
    // "0123456789" prints as (012) 345-6789. The number must have at least six characters, or the
    // last substr throws.
    PrintLine(ctx_.report, "Phone: (" + phone.substr(0, 3) + ") " + phone.substr(3, 3) + "-" + phone.substr(6, 4));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, frame::printUsing("Purchases YTD:  ##,###,###.##", {v.VendorYtdPaid}));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, "    Current   " + ("    " + headings_[0]) + ("    " + headings_[1]) + ("    " + headings_[2]));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report, frame::printUsing("##,###,###.##    ##,###,###.##    ##,###,###.##    ##,###,###.##          ",
                                      {buckets_[0], buckets_[1], buckets_[2], buckets_[3]}));
    if (damaged_ > 0) {
      PrintLine(ctx_.report);
      PrintLine(ctx_.report, damaged_ == 1 ? "*** Voucher " + first_damaged_ + " is damaged: left out of the balance"
                                           : "*** " + std::to_string(damaged_) + " vouchers are damaged, the first " +
                                                 first_damaged_ + ": left out of the balance");
    }
    setLineCount(21);
  }

  // Said on the screen whatever the destination.
  void noCurrentTransactions() {
    // Both messages are shown again until the answer is a carriage return alone.
    for (;;) {
      frame::ShowMessage(ctx_, {.text = "No Current Transactions", .row = 23, .column = 1});
      const std::string answer =
          frame::ShowMessage(ctx_, {.text = "Press <ENTER> to continue ", .row = 24, .column = 1, .input_length = 1});
      if (answer == "\r") return;
    }
  }

  void pageEnd() {
    setLineCount(0);
    if (onScreen()) {
      frame::PrintAt(ctx_.screen(), 24, 1, "Press <ENTER> to continue ");
      while (frame::ReadKey(ctx_) != frame::key::kEnter) {
      }
    } else {
      frame::PrintFormFeed(ctx_.report);
    }
  }

  void pageHeading(Mode mode) {
    frame::AbandonIfEscTyped(ctx_);
    if (onScreen()) {
      frame::ShowMessage(ctx_, {.clear = true});
      frame::Locate(ctx_.screen(), 1, 1);
    } else {
      for (int i = 0; i < 3; ++i) PrintLine(ctx_.report, " ");
    }
    // The three blank lines are given as the base and the mark is taken after them, so they count
    // once toward the page length.
    setLineCount(onScreen() ? 0 : 3);
    PrintLine(ctx_.report, mode == Mode::Current ? "Current Transactions" : "History Transactions");
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report, mode == Mode::Current
                        ? " Voucher Invoice #   Current " + headings_[0] + headings_[1] + headings_[2] + "   Inv Date"
                        : " Voucher Invoice #    Inv Amt      Check #     Chk Date             Inv Date");
    PrintLine(ctx_.report, kDashes);
  }

  void listing(Mode mode) {
    const int file = mode == Mode::Current ? kVoucherFile : kHistoryFile;
    pageHeading(mode);
    // Carries the age from one voucher to the next, across page turns too, for parts that follow
    // their voucher.
    long last_age = 0;
    std::string key = r_.vendor.VendorKey;
    records::Voucher v;
    frame::VoucherDamage damage;
    int s = frame::LoadVoucher(ctx_, store::Op::GetEqual, 1, key, v, file, damage);
    for (;;) {
      // A failed look-up leaves a blank record, which belongs to no vendor.
      if (s != st::kOk || v.VendorKey != r_.vendor.VendorKey) break;
      if (!isHeader(v)) listVoucher(mode, v, frame::AgingDamage(damage), last_age);
      s = frame::LoadVoucher(ctx_, store::Op::GetNext, 1, key, v, file, damage);
      if (s == st::kEndOfFile) break;
      // The page turns only once the count has passed the limit: with LinesPerPage 20, at 21. The
      // end of the file has left the loop before this test, so it starts no new page.
      if (ctx_.report.LinesPerPage < lineCount()) {
        pageEnd();
        pageHeading(mode);
      }
    }
    // The total comes from the aging pass, not from the lines printed, and so leaves out the
    // damaged vouchers named above it.
    if (mode == Mode::Current)
      PrintLine(ctx_.report, frame::printUsing("Total-    ###,###.##", {buckets_[0] + buckets_[1] + buckets_[2] + buckets_[3]}));
    pageEnd();
  }

  // A voucher with `damage` is named in its place whatever its dates say.
  void listVoucher(Mode mode, records::Voucher v, const frame::VoucherDamage& damage, long& last_age) {
    if (damage.any())
      return PrintLine(ctx_.report, "   *** Voucher " + v.VoucherNo + " is damaged (" + damage.named() + ")" +
                                        (mode == Mode::Current ? ": left out of the balance" : ""));
    const bool part = isPart(v);
    long age = 0;
    bool bad_date = false;
    if (mode == Mode::Current) {
      if (v.InvoiceDate > r_.as_of_stored) return;
      // Takes back a payment made after the as-of date, as the aging pass does, so that the
      // voucher shows as unpaid. The record is passed by value, which keeps these changes out of
      // the caller's copy.
      if (v.CheckDate > r_.as_of_stored) {
        v.PaidToDate = Cents(0);
        v.CheckDate = "      ";
      }
      // A part stands in the column of the voucher listed before it: after one aged 45 days it is
      // placed at 45 days, whatever its own date.
      if (part) {
        age = last_age;
      } else {
        const frame::InvoiceAge a = ageOf(v);
        age = a.days;
        bad_date = a.bad_date;
      }
    }
    const int bucket = frame::AgeBucket(age, setup_.limits);
    // Drops a part only in the history listing, since in the current one a later check date has
    // just been blanked. Returning here leaves last_age as it was.
    if (part && v.CheckDate > r_.as_of_stored) return;
    last_age = age;
    const Cents gap = v.PaidToDate - v.InvoiceAmount;
    const bool paid_in_full = gap.isZero();
    std::string shown_date = v.InvoiceDate;
    // A current voucher paid by check shows the date of the check; six blanks mean no check
    // number. History keeps the invoice date, because the check date has a column of its own.
    if (mode == Mode::Current && paid_in_full && v.CheckNo != "      ") shown_date = v.CheckDate;
    // A part's amount is printed with its sign turned in history or once it is paid in full, so
    // 100.00 appears as -100.00; an unpaid part keeps its sign.
    const bool negate = part && (mode == Mode::History || paid_in_full);
    PrintFromColumn(ctx_.report, 4, v.VoucherNo.substr(0, 5) + " " + v.InvoiceNo);
    // The mask is 11 characters wide, so the four columns adjoin, starting at 21, 32, 43 and 54,
    // and end before the date at 69. History leaves the age at 0, which puts its amounts in one
    // column.
    PrintFromColumn(ctx_.report, 21 + 11 * bucket, frame::printUsing(kAmountMask, {negate ? -v.InvoiceAmount : v.InvoiceAmount}));
    if (mode == Mode::History) {
      PrintText(ctx_.report, "    " + v.CheckNo);
      PrintText(ctx_.report, frame::printUsing("      \\\\/\\\\/\\\\", dateFields(v.CheckDate)));
    }
    PrintFromColumn(ctx_.report, 69, frame::printUsing(kDateMask, dateFields(shown_date)));
    PrintText(ctx_.report, !part && paid_in_full ? "P" : " ");
    if (bad_date) PrintText(ctx_.report, kBadDateMark);
    PrintLine(ctx_.report);
  }

  frame::ProgramContext& ctx_;
  const Setup& setup_;
  const Request& r_;
  std::array<std::string, 3> headings_;
  // Indexed by the bucket number of the aging: 0 is "Current", and 1 to 3 go with headings_[0] to
  // headings_[2].
  std::array<Cents, 4> buckets_{};
  bool has_vouchers_ = false;
  int damaged_ = 0;            // vouchers left out of the balance
  std::string first_damaged_;  // the first of them; the current listing names each one's fields
  int base_ = 0;
  long mark_ = 0;
};

}  // namespace

void PrintProfile(frame::ProgramContext& ctx, const Setup& setup, const Request& request) {
  Profile(ctx, setup, request).run();
}

}  // namespace profile
