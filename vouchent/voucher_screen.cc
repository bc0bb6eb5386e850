/*
 * Runs the voucher entry screen, where vouchers are added, retrieved, stepped through, changed and
 * deleted on one form. run edits the form and hands the exit key to act, which picks the action;
 * during the edit the form's moves come back through route, which scrolls and opens the
 * distribution lines. lines_ holds the whole voucher and the form only a window of it, so takeRows
 * must run before lines_ is read or top_ moves. show sets mode_ and shown_record_: the first
 * decides what may change, and a change or deletion checks inside its transaction that the file
 * still holds the second.
 */
#include "vouchent/voucher_screen.h"

#include <algorithm>
#include <cstdio>

#include "forms/form.h"
#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/loaders.h"
#include "frame/record_transaction.h"
#include "frame/screen_text.h"
#include "records/ledger_layouts.h"
#include "records/numbers.h"
#include "records/vendor_layout.h"
#include "records/voucher_entry.h"
#include "records/voucher_layouts.h"
#include "vouchent/pending_batch.h"
#include "vouchent/screen_files.h"
#include "vouchent/voucher_form.h"

namespace vouchent {

namespace {

using records::Cents;
using records::EntryField;
using records::EntryFile;
using records::TypedLine;
using store::Op;
namespace key = frame::key;
namespace st = store::status;
namespace fld = field;

constexpr uint8_t kF3 = key::kF1 + 2, kF4 = key::kF1 + 3;
const char* const kInvalidAction = "Invalid Action";
const char* const kNotOnFile = "That record has not yet been added this file.";
const char* const kChangedElsewhere = "This voucher was changed at another workstation: retrieve it again.";
const char* const kNoNumberLeft = "No voucher number is left: 99999 is on file.";
constexpr int kMostLines = 999;

// What may be done with the voucher on the form.
enum class Mode {
  Empty,        // no voucher of the file: a new one is typed
  Open,         // not paid, selected or posted: everything changes, or it is deleted
  PaymentOnly,  // selected, posted or partly paid: its pay status and partial payment
  Protected,    // paid, or in a pending check batch: shown only
};

std::string trimmedRight(std::string_view t) {
  const size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(t.substr(0, last + 1));
}
bool blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

// YYMMDD as typed on the form, MMDDYY; "000000" (no discount date) is blank.
std::string typedDate(std::string_view stored) {
  // The stored year moves to the end: "240315" is shown as "031524".
  if (stored == "000000" || blank(stored)) return "";
  return std::string(stored.substr(2, 4)) + std::string(stored.substr(0, 2));
}

class VoucherScreen {
 public:
  // Members are built in the order they are declared, so single_fund_ is ready for columns_ and
  // form_. The callbacks use lines_ and other members declared after form_, so they must not run
  // until construction is done.
  explicit VoucherScreen(frame::ProgramContext& ctx)
      : ctx_(ctx),
        single_fund_(ctx.SingleFund),
        columns_(blockColumns(single_fund_)),
        titles_(frame::LoadCashAccountTitles(ctx)),
        files_(ctx),
        form_(ctx, voucherForm(single_fund_),
              {.passEnded = [this] { passEnded(); },
               .erased = [this] { forget(); },
               .cleared = [this] { forget(); },
               .route = [this](int from, int to, bool forward) { return route(from, to, forward); }}) {
    openEntryFiles(ctx);
  }

  void run() {
    form_.draw();
    showBlock();
    for (;;) {
      // The letter is blanked before each pass, so an A or R typed for one action does not carry
      // over to the next F10.
      form_.setActionLetter(' ');
      const uint8_t exit = form_.edit();
      if (exit == key::kEsc) return;
      act(exit);
    }
  }

 private:
  // ---- the block of lines ----

  int perRow() const { return columns_.fields_per_row; }
  bool isLineField(int n) const { return n >= fld::kFirstLineField; }
  // Rows and columns count from 0. With three fields to a row, field 20 is (20 - 16) / 3 = row 1
  // and (20 - 16) % 3 = column 1, the second row's sub-account. The row is a place on the screen;
  // adding top_ gives the index in lines_.
  int rowOf(int n) const { return (n - fld::kFirstLineField) / perRow(); }
  int columnOf(int n) const { return (n - fld::kFirstLineField) % perRow(); }
  int lineField(int row, int column) const { return fld::kFirstLineField + row * perRow() + column; }
  int lastField() const { return lineField(kRows - 1, perRow() - 1); }
  // The block column of an entry's line field.
  int columnOfField(EntryField f) const {
    // In a single-fund company the property/company code takes column 0 and moves the others one
    // to the right: the sub-account is column 2 there and 1 otherwise.
    const int shift = single_fund_ ? 1 : 0;
    switch (f) {
      case EntryField::PropertyCompany: return 0;
      case EntryField::Sub: return 1 + shift;
      case EntryField::LineAmount: return 2 + shift;
      default: return shift;
    }
  }

  std::string& lineText(TypedLine& l, int column) {
    // Without a company column the block's column 0 is the account, so the number is moved up by
    // one to share the switch. The result refers into the line itself, and takeRows writes through
    // it.
    if (!single_fund_) ++column;
    switch (column) {
      case 0: return l.property_company;
      case 1: return l.account;
      case 2: return l.sub;
      default: return l.amount;
    }
  }

  // What the visible rows hold goes back into the lines.
  void takeRows() {
    for (int r = 0; r < kRows; ++r) {
      const size_t i = static_cast<size_t>(top_ + r);
      // Rows below the last line are not taken. Typing in such a row counts only once openLine has
      // added its line.
      if (i >= lines_.size()) break;
      for (int c = 0; c < perRow(); ++c) lineText(lines_[i], c) = trimmedRight(form_.text(lineField(r, c)));
    }
  }

  void showRows() {
    for (int r = 0; r < kRows; ++r) {
      const size_t i = static_cast<size_t>(top_ + r);
      // A row past the last line still gets its number but empty fields, which also wipes what the
      // row showed before a scroll.
      TypedLine l = i < lines_.size() ? lines_[i] : TypedLine{};
      char number[8];
      std::snprintf(number, sizeof number, "%4zu", i + 1);
      frame::PrintAt(ctx_.screen(), kFirstLineRow + r, 3, number);
      for (int c = 0; c < perRow(); ++c) form_.setText(lineField(r, c), lineText(l, c));
      showAccountTitle(r);
    }
  }

  void showAccountTitle(int row) {
    const size_t i = static_cast<size_t>(top_ + row);
    std::string title;
    if (i < lines_.size() && !blank(lines_[i].account)) {
      // The chart key is the account and sub-account, each filled to four: "410" and "20" look up
      // "04100020".
      std::string account = records::ZeroFill(lines_[i].account, 4), sub = records::ZeroFill(lines_[i].sub, 4);
      std::string chart = records::kChartLayout.blankRecord(), k = account + sub;
      if (files_.call(EntryFile::Chart, Op::GetEqual, chart, k, 0) == st::kOk)
        title = std::string(records::getText(chart, records::kChartLayout.field("ChartTitle")));
    }
    // Padding to the full width overwrites a longer title left from before; a blank account or a
    // failed lookup thus clears the place.
    title.resize(25, ' ');
    frame::PrintAt(ctx_.screen(), kFirstLineRow + row, columns_.title, title);
  }

  void showTotals() {
    // The sum runs over all lines, not just those shown. An amount that cannot be read is left
    // out, and such an invoice amount counts as zero, so the totals can be drawn while typing is
    // unfinished. An invoice of 100.00 with lines of 60.00 and 25.00 shows 85.00 and 15.00.
    Cents total;
    for (const TypedLine& l : lines_)
      if (const auto a = records::readEntryAmount(l.amount)) total += *a;
    const Cents amount = records::readEntryAmount(form_.text(fld::kAmount)).value_or(Cents(0));
    char text[16];
    std::snprintf(text, sizeof text, "%12s", records::amountText(total).c_str());
    frame::PrintAt(ctx_.screen(), kTotalsRow, 20, text);
    std::snprintf(text, sizeof text, "%12s", records::amountText(amount - total).c_str());
    frame::PrintAt(ctx_.screen(), kTotalsRow, 63, text);
  }

  void showBlock() {
    showRows();
    showTotals();
  }

  // Scrolls so that line i is shown.
  void reveal(int i) {
    // Moves the window no further than needed: from top_ 0, line index 8 gives 8 - 6 + 1 = 3, so
    // indexes 3 to 8 are shown and the line is in the last row.
    if (i < top_) top_ = i;
    else if (i >= top_ + kRows) top_ = i - kRows + 1;
    showRows();
  }

  // ---- the cursor's way through the form ----

  int route(int from, int to, bool forward) {
    // The rows are taken first, because the steps below may scroll, and the typing would then be
    // put in the wrong lines.
    takeRows();
    if (from == fld::kVendor) showVendor();
    if (from == fld::kCashAccount) showCashTitle();
    if (isLineField(from)) {
      normaliseAccount(from);
      showAccountTitle(rowOf(from));
    }
    // The line left is worked out before forwardTo or backTo can change top_, and the line entered
    // after it, so both are indexes in lines_ and can be compared even when the block has
    // scrolled.
    const int from_line = isLineField(from) ? top_ + rowOf(from) : -1;
    const int n = forward ? forwardTo(from, to) : backTo(from, to);
    const int to_line = isLineField(n) ? top_ + rowOf(n) : -1;
    // A new line left blank is no line.
    if (from_line >= 0 && from_line != to_line) dropBlankLastLine(from_line);
    // Opening comes after dropping: the line just removed must not be counted when the list is
    // extended to the line entered.
    if (to_line >= 0) openLine(to_line);
    showTotals();
    return n;
  }

  int forwardTo(int from, int to) {
    // The first move of a pass comes from field 0. After a refusal it goes straight to the field
    // refused, once, without asking header.
    if (from == 0 && start_field_) {
      const int n = start_field_;
      start_field_ = 0;
      return n;
    }
    if (isLineField(from)) {
      const int i = top_ + rowOf(from);
      // A bare Enter at the first field of a new line other than the first ends the lines.
      if (columnOf(from) == 0 && i >= 1 && i + 1 == static_cast<int>(lines_.size()) && lines_.back().blank()) {
        // The text is 28 characters and the padding 52, which together fill the 80 columns of row
        // 25.
        frame::PrintAt(ctx_.screen(), 25, 1, " Press <F10> to Save Record " + std::string(52, ' '));
        // Field 1 is only asked for: header sends the cursor there for a new voucher, but to the
        // vendor for an open one.
        return header(1);
      }
      // Past the block's last row the lines scroll up by one.
      if (from == lastField() && !isLineField(to)) {
        if (i + 1 >= kMostLines) return header(1);
        // The cursor stays in the last row while the lines move under it. With top_ 0 the row
        // holds index 5; after the step it holds index 6, which route then opens.
        ++top_;
        showRows();
        frame::PrintAt(ctx_.screen(), 25, 1, std::string(80, ' '));
        return lineField(kRows - 1, 0);
      }
      return to;
    }
    return header(to);
  }

  int backTo(int from, int to) {
    // Going back from the first row scrolls the earlier line into it and lands on that line's
    // amount, the field just before.
    if (from == fld::kFirstLineField && top_ > 0) {
      --top_;
      showRows();
      return lineField(0, perRow() - 1);
    }
    // Going back must keep to the fields the mode allows, as header does for forward moves;
    // otherwise a protected voucher's fields could be entered from behind.
    if (mode_ == Mode::Protected) return 1;
    if (mode_ == Mode::PaymentOnly && to != 1 && to != fld::kPayStatus && to != fld::kPartialAmount) return 1;
    return to;
  }

  // Where a forward move into field n goes for the voucher on the form.
  int header(int n) {
    // The action letter counts as the cursor moves on to the voucher number. For A the number is
    // skipped, since addVoucher assigns it; for R it is the one field needed, whatever mode the
    // form is in.
    const char a = form_.actionLetter();
    if (n == fld::kVoucherNo && (a == 'A' || a == 'a')) {
      // A voucher typed from the one shown is a new voucher.
      mode_ = Mode::Empty;
      return fld::kVendor;
    }
    if (n == fld::kVoucherNo && (a == 'R' || a == 'r')) return n;
    switch (mode_) {
      case Mode::Protected: return 1;
      // The cursor circles between the two payment fields: after the partial payment the next
      // field is 16, which leads back to the pay status.
      case Mode::PaymentOnly: return (n == fld::kPayStatus || n == fld::kPartialAmount) ? n : fld::kPayStatus;
      // The number of a voucher on file is its key and is not retyped, so both the action field
      // and the number lead on to the vendor.
      case Mode::Open: return (n == 1 || n == fld::kVoucherNo) ? fld::kVendor : n;
      case Mode::Empty: break;
    }
    // The vendor's cash account is offered only for a new voucher and only while the field is
    // blank, so a digit already typed is kept.
    if (n == fld::kCashAccount && blank(form_.text(n)) && vendor_) form_.setText(n, vendor_->VendorCashAccount);
    return n;
  }

  // A row the cursor enters is a line; the first line of a new voucher shows the
  // vendor's expense account.
  void openLine(int i) {
    // An existing line is left alone, so the vendor's account is filled in only when the first
    // line is created and never over an account already there.
    if (i < static_cast<int>(lines_.size())) return;
    lines_.resize(static_cast<size_t>(i + 1));
    if (i == 0 && vendor_) {
      lines_[0].account = vendor_->VendorExpenseAccount;
      lines_[0].sub = vendor_->VendorExpenseSub;
      // The form still shows the empty row, and the next takeRows would copy those blanks over the
      // defaults if they were not drawn now.
      showRows();
    }
  }

  // An account or sub-account of digits shows as the chart keeps it, zero-filled
  // to four; a blank sub-account of a line with an account is "0000".
  void normaliseAccount(int n) {
    // Taking off the company column makes 0 the account and 1 the sub-account in both layouts. The
    // company code gives -1 and the amount 2 or more, and both are left as typed.
    const int column = columnOf(n) - (single_fund_ ? 1 : 0);
    if (column != 0 && column != 1) return;
    const std::string_view t = form_.text(n);
    if (t.find_first_not_of("0123456789 ") != std::string_view::npos) return;
    // A blank account stays blank, and so does a sub-account whose account, the field before it,
    // is blank. Filling them would make an unused line look used, and dropBlankLastLine would keep
    // it.
    if (blank(t) && (column == 0 || blank(form_.text(n - 1)))) return;
    const std::string filled = records::ZeroFill(t, 4);
    if (filled != t) {
      form_.setText(n, filled);
      // route shows the account title next, and that is looked up from lines_, so the filled value
      // must be there too.
      takeRows();
    }
  }

  void dropBlankLastLine(int i) {
    // Only the last line is dropped; a blank line in the middle stays, so the lines after it keep
    // their numbers.
    if (i + 1 == static_cast<int>(lines_.size()) && lines_.back().blank()) lines_.pop_back();
  }

  void passEnded() {
    // The rows go into lines_ before the totals are drawn, so the totals include the amount typed
    // last.
    takeRows();
    normaliseVendorKey();
    showTotals();
  }

  void normaliseVendorKey() {
    const std::string normalised = records::normaliseVendorKey(form_.text(fld::kVendor));
    // A key that comes out as "00000" is not written back, and the field is set only when its text
    // really changes.
    if (normalised != "00000" && normalised != form_.text(fld::kVendor)) form_.setText(fld::kVendor, normalised);
  }

  // The vendor typed: its name beside the key, and its defaults for what follows.
  void showVendor() {
    normaliseVendorKey();
    // The former vendor is forgotten before the lookup. If the new key is blank or not on file, no
    // cash or expense account of the old vendor is offered.
    vendor_.reset();
    std::string record = records::kVendorLayout.blankRecord(), k(form_.text(fld::kVendor).substr(0, 5));
    std::string name;
    if (!blank(k) && files_.call(EntryFile::Vendors, Op::GetEqual, record, k, 0) == st::kOk) {
      vendor_ = frame::LoadVendor(record);
      name = vendor_->VendorName;
    } else if (!blank(k)) {
      name = "(not on file)";
    }
    name.resize(25, ' ');
    frame::PrintAt(ctx_.screen(), 5, 30, name, console::kBright);
  }

  void showCashTitle() {
    const char digit = form_.text(fld::kCashAccount)[0];
    std::string title;
    if ((digit >= '1' && digit <= '4') || digit == ' ') {
      // A blank field shows the title of account 1. A title longer than 15 characters keeps its
      // last 15, which fit between the digit and the next prompt at column 41.
      const std::string& t = titles_.CashAccountTitle[digit == ' ' ? 1 : static_cast<size_t>(digit - '0')];
      title = t.size() > 15 ? t.substr(t.size() - 15) : t;
    }
    title.resize(15, ' ');
    frame::PrintAt(ctx_.screen(), 9, 25, title, console::kBright);
  }

  // The form is emptied (F2, a retrieval, a save): no voucher is on it.
  void forget() {
    // Clearing the form leads here, so show and saved must set their own state after
    // form_.clear(). shown_record_ keeps its old value; Mode::Empty is what keeps step, change and
    // remove from using it.
    lines_.clear();
    top_ = 0;
    mode_ = Mode::Empty;
    vendor_.reset();
    start_field_ = 0;
    frame::PrintAt(ctx_.screen(), 5, 30, std::string(25, ' '));
    frame::PrintAt(ctx_.screen(), 9, 25, std::string(15, ' '));
    showBlock();
  }

  // ---- the actions ----

  void act(uint8_t exit) {
    const char letter = form_.actionLetter();
    switch (exit) {
      case key::kF10:
        if (letter == 'A' || letter == 'a') return add();
        if (letter == 'R' || letter == 'r') return retrieve();
        // F10 with neither A nor R saves the voucher on the form; with none there it is an invalid
        // action.
        if (mode_ != Mode::Empty) return change();
        break;
      case key::kShiftF2: return remove();
      case kF4: return step(true);
      case kF3: return step(false);
      default: break;
    }
    form_.showMessage(kInvalidAction);
  }

  // F4 and F3: the voucher after or before the one shown, in number order.
  void step(bool forward) {
    if (mode_ == Mode::Empty)
      return form_.showMessage("You must first retrieve a record before stepping to another record.");
    // Characters 5 to 10 of a voucher record, counted from 0, are its number, which is also the
    // file's key 0.
    std::string record = voucherRecordLayout().blankRecord(), k = shown_record_.substr(5, 6);
    // Forward needs only the number, so it works even if the shown voucher has since been deleted.
    // Backward first finds that voucher to set the place in the file, and then reads the one
    // before it.
    int status = files_.call(EntryFile::Vouchers, forward ? Op::GetGreater : Op::GetEqual, record, k, 0);
    if (!forward && status == st::kOk) status = files_.call(EntryFile::Vouchers, Op::GetPrevious, record, k, 0);
    // The header record is no voucher.
    while (status == st::kOk && k == records::kHeaderVoucherNo)
      status = files_.call(EntryFile::Vouchers, forward ? Op::GetNext : Op::GetPrevious, record, k, 0);
    if (status == st::kEndOfFile)
      return form_.showMessage(forward ? "This is the last record in the file." : "This is the first record in the file.");
    if (status != st::kOk) return form_.showMessage(kInvalidAction);
    show(record);
  }

  records::TypedVoucher typed() {
    // Rows not yet taken would be missing from the copy of lines_ below. The fields are passed on
    // as text; readEntry turns them into values.
    takeRows();
    records::TypedVoucher t;
    t.vendor = form_.text(fld::kVendor);
    t.invoice_no = form_.text(fld::kInvoiceNo);
    t.invoice_date = form_.text(fld::kInvoiceDate);
    t.amount = form_.text(fld::kAmount);
    t.due_date = form_.text(fld::kDueDate);
    t.discount_date = form_.text(fld::kDiscountDate);
    t.discount_amount = form_.text(fld::kDiscountAmount);
    t.cash_account = form_.text(fld::kCashAccount);
    t.po = form_.text(fld::kPo);
    t.description = form_.text(fld::kDescription);
    t.recurring = form_.text(fld::kRecurring);
    t.pay_status = form_.text(fld::kPayStatus);
    t.partial_amount = form_.text(fld::kPartialAmount);
    t.lines = lines_;
    return t;
  }

  // The field a refusal names, where the next pass starts.
  int fieldOf(const records::Refusal& r) {
    switch (r.field) {
      case EntryField::Vendor: return fld::kVendor;
      case EntryField::InvoiceNo: return fld::kInvoiceNo;
      case EntryField::InvoiceDate: return fld::kInvoiceDate;
      case EntryField::Amount: return fld::kAmount;
      case EntryField::DueDate: return fld::kDueDate;
      case EntryField::DiscountDate: return fld::kDiscountDate;
      case EntryField::DiscountAmount: return fld::kDiscountAmount;
      case EntryField::CashAccount: return fld::kCashAccount;
      case EntryField::Po: return fld::kPo;
      case EntryField::Description: return fld::kDescription;
      case EntryField::Recurring: return fld::kRecurring;
      case EntryField::PayStatus: return fld::kPayStatus;
      case EntryField::PartialAmount: return fld::kPartialAmount;
      case EntryField::None: return 1;
      default: break;
    }
    // What reaches this point concerns a distribution line. Its number counts from 0, and a
    // negative one, meaning no particular line, falls back to the first.
    const int line = std::max(r.line, 0);
    // The scroll must come first, because the field number depends on top_. Line index 8 seen from
    // top_ 0 moves top_ to 3, so its account in a normal company is field 16 + 5 * 3 = 31.
    reveal(line);
    return lineField(line - top_, columnOfField(r.field));
  }

  // The typing stays on the form, and so does the changed flag.
  void refuse(const records::Refusal& r) {
    // The field is kept for the next pass, whose first move takes it in forwardTo.
    start_field_ = fieldOf(r);
    form_.showRefusal(r.message);
  }

  // Asks a (Y/N) question on row 25; true for Y.
  bool confirmed(const std::string& question, int column) {
    clearRow25();
    frame::PrintAt(ctx_.screen(), 25, column, question);
    for (;;) {
      const console::RawKey k = ctx_.console.waitKey();
      // Function and cursor keys are passed over, as is any other key: only Y or N ends the
      // question, in either case.
      if (k.extended) continue;
      if (k.code == 'N' || k.code == 'n') {
        clearRow25();
        return false;
      }
      if (k.code == 'Y' || k.code == 'y') {
        clearRow25();
        return true;
      }
    }
  }

  void clearRow25() { frame::PrintAt(ctx_.screen(), 25, 1, std::string(80, ' ')); }
  void pleaseWait() {
    frame::PrintAt(ctx_.screen(), 25, 1, "Please Wait . . .", console::kBlinkingBright);
    // The message takes 17 columns; the other 63 are cleared without the blinking attribute.
    frame::PrintAt(ctx_.screen(), 25, 18, std::string(63, ' '));
  }

  // The entry as typed, checked as the import checks it; nothing when refused.
  std::optional<records::VoucherEntry> checkedEntry() {
    records::VoucherEntry e;
    records::Refusal r = records::readEntry(typed(), single_fund_, e);
    records::FileFacts facts;
    // The files are consulted only for an entry that could be read. Either refusal has been shown
    // when nothing is returned, so callers simply return.
    if (!r.refused()) r = records::checkAgainstFiles(files_, facts, e, single_fund_);
    if (r.refused()) {
      refuse(r);
      return std::nullopt;
    }
    return e;
  }

  // A vendor invoice already on file is saved twice only when the operator says so.
  bool notAskedTwice(const records::Voucher& v, const std::string& own) {
    records::InvoiceNumbers numbers;
    // own is the number of the voucher being changed, passed so that it is not reported as its own
    // duplicate. The result is true when the save may go on: no other voucher was found, or the
    // operator answered Y.
    const auto other = numbers.find(files_, single_fund_, v.VendorKey, v.InvoiceNo, own);
    if (!other) return true;
    return confirmed("Invoice " + trimmedRight(v.InvoiceNo) + " is on file as voucher " + *other +
                         ".  Save it again? (Y/N)",
                     9);
  }

  void saved(const std::string& voucher_no, const char* what) {
    // Clearing empties lines_ and sets Mode::Empty through forget, so the voucher just saved or
    // deleted is no longer open to actions. The message goes up last, on the emptied form.
    form_.clear();
    form_.setText(1, "");
    form_.showMessage("Voucher " + voucher_no + " " + what + ".");
  }

  void add() {
    auto entry = checkedEntry();
    // The question is asked before the transaction is opened, so none is held while the operator
    // decides.
    if (!entry || !notAskedTwice(entry->voucher, "")) return;
    pleaseWait();
    std::optional<std::string> number;
    {
      frame::RecordTransaction transaction(ctx_, kVoucherFile);
      // Read again inside the transaction: a vendor deleted since is not written to.
      records::FileFacts facts;
      // This second check also fills the facts that addVoucher is given, so it must stay ahead of
      // it. A return from this block leaves the transaction without a commit and the typing on the
      // form.
      if (const records::Refusal r = records::checkAgainstFiles(files_, facts, *entry, single_fund_); r.refused())
        return refuse(r);
      number = records::addVoucher(files_, facts, *entry, single_fund_);
      if (!number) return form_.showMessage(kNoNumberLeft);
      transaction.commit();
    }
    saved(*number, "saved");
  }

  void retrieve() {
    std::string typed_no = trimmedRight(form_.text(fld::kVoucherNo));
    const size_t first = typed_no.find_first_not_of(' ');
    // With the blanks on both sides gone, "123" becomes "00123" and then "001230". Six characters
    // are used as typed.
    typed_no = first == std::string::npos ? "" : typed_no.substr(first);
    // Five digits or fewer name the voucher itself, part "0".
    if (!typed_no.empty() && typed_no.size() <= 5 && typed_no.find_first_not_of("0123456789") == std::string::npos)
      typed_no = records::ZeroFill(typed_no, 5) + "0";
    std::string record = voucherRecordLayout().blankRecord(), k = typed_no;
    // The length is tested first, so a blank, short or otherwise unusable number is answered
    // without a file call. The header record has a key like a voucher's but is refused.
    if (typed_no.size() != 6 || files_.call(EntryFile::Vouchers, Op::GetEqual, record, k, 0) != st::kOk ||
        typed_no == records::kHeaderVoucherNo)
      return form_.showMessage(kNotOnFile);
    show(record);
  }

  // Both layouts must keep the voucher number at characters 5 to 10, because step, unchangedOnFile
  // and the actions cut it from the raw record without asking the layout.
  const records::Layout& voucherRecordLayout() const {
    return single_fund_ ? records::kSingleFundVoucherLayout : records::kInvoiceLayout;
  }

  // Why the voucher keeps its invoice and lines, or is kept whole; empty when open.
  std::string reason(const records::Voucher& v, bool& protect) const {
    // The tests run from strictest to mildest and the first that holds decides. A voucher that is
    // selected and also in a pending batch is therefore protected, not merely limited to its
    // payment fields.
    protect = true;
    if (!blank(v.CheckNo)) return "paid";
    if (inPendingBatch(ctx_, v.VoucherNo)) return "in a pending check batch";
    protect = false;
    if (v.PayStatus == "S" || v.PayStatus == "s") return "selected for payment";
    if (v.InvoicePosted == "D") return "posted to the ledger";
    if (!v.PaidToDate.isZero()) return "partly paid";
    return "";
  }

  void show(const std::string& record) {
    const records::Voucher v = records::readVoucher(record, single_fund_);
    // The description and lines are read before the form is cleared. A single-fund voucher carries
    // its description in its own record.
    const std::string description = single_fund_ ? v.VoucherDescription : records::readDescription(files_, v.VoucherNo);
    std::vector<TypedLine> lines;
    for (const records::EntryLine& l : records::readVoucherLines(files_, v.VoucherNo, single_fund_))
      lines.push_back({l.CompanyCode, l.DistAccount, l.DistSub, records::amountText(l.DistAmount)});
    form_.clear();  // forgets what was on the form
    form_.setText(1, "");
    form_.setText(fld::kVoucherNo, v.VoucherNo);
    form_.setText(fld::kVendor, v.VendorKey);
    form_.setText(fld::kInvoiceNo, v.InvoiceNo);
    form_.setText(fld::kInvoiceDate, typedDate(v.InvoiceDate));
    form_.setText(fld::kAmount, records::amountText(v.InvoiceAmount));
    form_.setText(fld::kDueDate, typedDate(v.DueDate));
    form_.setText(fld::kDiscountDate, typedDate(v.DiscountDate));
    form_.setText(fld::kDiscountAmount, records::amountText(v.DiscountAmount));
    form_.setText(fld::kCashAccount, v.CashAccount);
    form_.setText(fld::kPo, v.PoNumber);
    form_.setText(fld::kDescription, description);
    form_.setText(fld::kRecurring, v.Recurring);
    form_.setText(fld::kPayStatus, v.PayStatus);
    form_.setText(fld::kPartialAmount, v.PartialPayAmount.isZero() ? "" : records::amountText(v.PartialPayAmount));
    // The lines are set only now because the clear above emptied lines_ through forget. The block
    // is drawn from them, and the vendor and cash titles from the fields just filled.
    lines_ = std::move(lines);
    top_ = 0;
    showBlock();
    showVendor();
    showCashTitle();
    // Filling the fields is not typing, so the changed flag is reset once everything is in,
    // including a vendor key that showVendor may have rewritten.
    form_.clearChanged();
    // The raw record is kept, not the values read from it, so that unchangedOnFile can compare
    // every character and step can find its place.
    shown_record_ = record;
    bool protect = false;
    why_ = reason(v, protect);
    // A reason without protection means only the payment may change, and no reason at all means
    // the voucher is open.
    mode_ = protect ? Mode::Protected : why_.empty() ? Mode::Open : Mode::PaymentOnly;
    if (mode_ == Mode::Protected) form_.showMessage("This voucher is " + why_ + ": it cannot be changed or deleted.");
    // The reason opens the sentence here, so its first letter is raised: "partly paid" becomes
    // "Partly paid: only the pay status...".
    if (mode_ == Mode::PaymentOnly)
      form_.showMessage(static_cast<char>(std::toupper(static_cast<unsigned char>(why_[0]))) + why_.substr(1) +
                        ": only the pay status and partial payment change.");
  }

  // Inside the save's transaction: the voucher is still as it was shown.
  std::optional<records::Voucher> unchangedOnFile() {
    std::string record = voucherRecordLayout().blankRecord(), k = shown_record_.substr(5, 6);
    // A voucher deleted meanwhile gives the same answer as a changed one: nothing is returned, and
    // the caller writes nothing.
    if (files_.call(EntryFile::Vouchers, Op::GetEqual, record, k, 0) != st::kOk || record != shown_record_)
      return std::nullopt;
    return records::readVoucher(record, single_fund_);
  }

  void change() {
    if (mode_ == Mode::Protected)
      return form_.showMessage("This voucher is " + why_ + ": it cannot be changed or deleted.");
    if (mode_ == Mode::PaymentOnly) return changePayment();
    auto entry = checkedEntry();
    if (!entry) return;
    const records::Voucher shown = records::readVoucher(shown_record_, single_fund_);
    // The duplicate question is put only when the vendor or the invoice number was changed;
    // correcting a date or an amount does not raise it again.
    const bool same_invoice = entry->voucher.VendorKey == shown.VendorKey && entry->voucher.InvoiceNo == shown.InvoiceNo;
    if (!same_invoice && !notAskedTwice(entry->voucher, shown.VoucherNo)) return;
    pleaseWait();
    {
      frame::RecordTransaction transaction(ctx_, kVoucherFile);
      auto on_file = unchangedOnFile();
      if (!on_file) return form_.showMessage(kChangedElsewhere);
      // The payment and posting fields stay as the file has them.
      records::Voucher v = *on_file;
      // Only fields the operator can type are copied. The number, check number, amount paid to
      // date and posting mark are not among them and come from on_file.
      const records::Voucher& typed_voucher = entry->voucher;
      v.VendorKey = typed_voucher.VendorKey;
      v.DueDate = typed_voucher.DueDate;
      v.InvoiceNo = typed_voucher.InvoiceNo;
      v.InvoiceAmount = typed_voucher.InvoiceAmount;
      v.InvoiceDate = typed_voucher.InvoiceDate;
      v.DiscountDate = typed_voucher.DiscountDate;
      v.DiscountAmount = typed_voucher.DiscountAmount;
      v.PartialPayAmount = typed_voucher.PartialPayAmount;
      v.CashAccount = typed_voucher.CashAccount;
      v.PoNumber = typed_voucher.PoNumber;
      v.PayStatus = typed_voucher.PayStatus;
      v.Recurring = typed_voucher.Recurring;
      v.VoucherDescription = typed_voucher.VoucherDescription;
      // The merged voucher goes back into the entry, so changeVoucher gets it together with the
      // typed lines.
      entry->voucher = v;
      records::changeVoucher(files_, *entry, single_fund_);
      transaction.commit();
    }
    saved(shown_record_.substr(5, 6), "saved");
  }

  // A selected, posted or partly paid voucher: the pay status and the partial
  // payment, the balance being the most it can pay.
  void changePayment() {
    // This path does without checkedEntry: the rest of the form is neither checked nor written,
    // since only the two payment fields may change.
    const records::Voucher shown = records::readVoucher(shown_record_, single_fund_);
    std::string status = trimmedRight(form_.text(fld::kPayStatus));
    // The status is raised to capitals before the test, so "h" is accepted and stored as "H".
    for (char& c : status) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!status.empty() && status != "S" && status != "H" && status != "U")
      return refuse({EntryField::PayStatus, -1, "The pay status is not blank, S or H."});
    const auto partial = records::readEntryAmount(form_.text(fld::kPartialAmount));
    if (!partial) return refuse({EntryField::PartialAmount, -1, "The partial payment is not an amount (1234.56)."});
    const Cents balance = shown.InvoiceAmount - shown.PaidToDate;
    // Sizes are compared without sign, and the signs must agree unless the partial payment is
    // zero. With 500.00 invoiced and 200.00 paid, 300.00 is accepted and 350.00 refused; against a
    // balance of -300.00, -100.00 is accepted and 100.00 refused.
    if (partial->magnitude() > balance.magnitude() || (!partial->isZero() && (partial->value < 0) != (balance.value < 0)))
      return refuse({EntryField::PartialAmount, -1, "The partial payment is more than the balance."});
    pleaseWait();
    {
      frame::RecordTransaction transaction(ctx_, kVoucherFile);
      auto on_file = unchangedOnFile();
      if (!on_file) return form_.showMessage(kChangedElsewhere);
      // The two values are set on the record just read, which equals the one shown, so the balance
      // tested above still holds.
      on_file->PayStatus = status;
      on_file->PartialPayAmount = *partial;
      records::rewriteVoucherRecord(files_, *on_file, single_fund_);
      transaction.commit();
    }
    saved(shown.VoucherNo, "saved");
  }

  void remove() {
    if (mode_ == Mode::Empty) return form_.showMessage(kInvalidAction);
    if (mode_ == Mode::Protected)
      return form_.showMessage("This voucher is " + why_ + ": it cannot be changed or deleted.");
    if (mode_ == Mode::PaymentOnly) return form_.showMessage("This voucher is " + why_ + ": it cannot be deleted.");
    // The mode is tested before the question, so the operator is not asked about a voucher that
    // cannot be deleted.
    if (!confirmed("Do you really want to delete this record? (Y/N)", 15)) return;
    const std::string number = shown_record_.substr(5, 6);
    {
      frame::RecordTransaction transaction(ctx_, kVoucherFile);
      // The voucher may have changed while the question waited for its answer, so it is compared
      // again before anything is deleted.
      if (!unchangedOnFile()) return form_.showMessage(kChangedElsewhere);
      records::deleteVoucher(files_, number, single_fund_);
      transaction.commit();
    }
    saved(number, "deleted");
  }

  frame::ProgramContext& ctx_;
  const bool single_fund_;
  const BlockColumns& columns_;
  frame::CashAccounts titles_;
  ScreenFiles files_;
  forms::Form form_;
  std::vector<TypedLine> lines_;  // every line of the voucher; rows show lines top_..top_ + kRows - 1
  // An index from 0: with top_ 4 the first row shows line number 5.
  int top_ = 0;
  Mode mode_ = Mode::Empty;
  std::string why_;           // why the voucher shown is not open
  std::string shown_record_;  // the voucher record as it was read
  // Set only while the vendor key on the form is on file; code that offers its accounts tests it
  // first.
  std::optional<frame::VendorValues> vendor_;
  int start_field_ = 0;  // where the next pass starts (the field a refusal names), 0 as usual
};

}  // namespace

// One screen object lasts the whole session: its constructor opens the files, and run returns only
// on Esc.
void runVoucherEntry(frame::ProgramContext& ctx) { VoucherScreen(ctx).run(); }

}  // namespace vouchent
