/*
 * Asks the operator, prompt by prompt, what a selection run should pay, and gathers the answers in
 * one Selection. askSelection gets the mode and passes it to askRest, which repeats the vendor and
 * cash account prompts until an account's check batch is open and locked, then asks for the
 * cut-off dates and the report mode. The prompt helpers hand back a Step or an empty optional, so
 * an Esc that leads to the menu travels up to askSelection, which lets go of the batch. The menu
 * and the batch screens can also end the program directly.
 */
#include "preselect/dialogue.h"

#include "frame/call.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/screen_text.h"
#include "preselect/check_batch.h"
#include "preselect/files.h"
#include "records/catalogue.h"
#include "records/numbers.h"

namespace preselect {

namespace {

// A lone key press comes back from ShowMessage as a one-character string, so answers are compared
// with these strings and not with key codes.
const std::string kEsc(1, static_cast<char>(frame::key::kEsc));
const std::string kEnter(1, static_cast<char>(frame::key::kEnter));

constexpr int kBriefPause = 200;

// Returns 1 to 4 only; 5 and Esc end the program, and any other answer, such as 7, brings the
// prompt again.
int askMode(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.title = true});
  const char* lines[] = {"1. Pay ALL Invoices", "2. Pay SELECTED Invoices", "3. Pay ALL Invoices for ONE VENDOR",
                         "4. Pay SELECTED Invoices for ONE VENDOR", "5. <ESC> to Menu"};
  for (int i = 0; i < 5; ++i) frame::ShowMessage(ctx, {.text = lines[i], .row = 10 + i, .column = 15});
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = "Selection :", .row = 16, .column = 15, .input_length = 1});
    if (answer == kEsc) frame::EndProgram();
    const double n = records::numericValue(answer);
    if (n == 5) frame::EndProgram();
    if (n == 1 || n == 2 || n == 3 || n == 4) return static_cast<int>(n);
  }
}

// Go moves on to the next prompt, Again makes askRest start over from its first prompt, and Menu
// drops the selection.
enum class Step { Go, Again, Menu };

// Step Again when the vendor is not on file, Menu on Esc.
Step askVendor(frame::ProgramContext& ctx, Selection& s) {
  std::string answer = frame::ShowMessage(ctx, {.text = "Vendor Key:", .row = 12, .column = 15, .input_length = 5});
  if (answer == kEsc) return Step::Menu;
  // Enter or a function key alone is an empty key.
  if (answer.size() == 1 && (static_cast<uint8_t>(answer[0]) < 32 || static_cast<uint8_t>(answer[0]) > 125)) answer.clear();
  std::string key = records::normaliseVendorKey(answer);
  frame::ShowMessage(ctx, {.text = key, .row = 12, .column = 28});
  const int st = frame::CallRecordManager(ctx, store::Op::GetEqual, kVendorFileNumber, key, 0).code();
  if (st != store::status::kOk) {
    frame::ShowMessage(ctx, {.text = "Vendor Not Found", .row = 12, .column = 36});
    ctx.console.pause(kBriefPause);
    return Step::Again;
  }
  const frame::VendorValues vendor = frame::LoadVendor(ctx.file(kVendorFileNumber).RecordBuffer);
  frame::ShowMessage(ctx, {.text = vendor.VendorName, .row = 12, .column = 36, .bright = true});
  s.vendor_key = vendor.VendorKey;
  return Step::Go;
}

// The batch is held at another workstation: by a check run printing it, which a
// cancelled or replaced batch would let the next selection pay again, or by another
// selection. Step Again for Enter (multi-fund form); Esc ends the program.
Step batchInUse(frame::ProgramContext& ctx, const std::string& holder) {
  frame::ShowMessage(ctx, {.clear = true});
  frame::ShowMessage(ctx, {.text = "The check batch of this cash account is in use at another workstation.", .row = 13});
  frame::ShowMessage(ctx, {.text = "Held by " + holder, .row = 15});
  // The single-fund form has just one cash account, so Enter is neither offered here nor accepted
  // below, and the Esc line moves up from row 21 to 17.
  if (!ctx.SingleFund) {
    frame::ShowMessage(ctx, {.text = "Press one of the following keys:", .row = 17});
    frame::ShowMessage(ctx, {.text = "Press <ENTER> to select a new cash account.", .row = 19});
    frame::ShowMessage(ctx, {.text = "- or -", .row = 20});
  }
  frame::ShowMessage(ctx, {.text = "Press <ESC> to return to the menu.", .row = ctx.SingleFund ? 17 : 21});
  frame::Locate(ctx.screen(), 22, 1);
  for (;;) {
    const uint8_t k = frame::ReadKey(ctx);
    if (k == frame::key::kEsc) frame::EndProgram();
    if (k == frame::key::kEnter && !ctx.SingleFund) return Step::Again;
  }
}

// The batch's lock is taken before the batch is read and held until the batch is
// written or kept. A pending batch is shown; the operator keeps it by choosing
// another cash account (F10, multi-fund form) or cancels it (F2). Step Again for
// F10 or a batch held elsewhere.
Step checkPreviousBatch(frame::ProgramContext& ctx, const Selection& s, frame::BatchLock& lock) {
  // When the lock is refused nothing has been opened yet, so Again can go back to the prompts
  // without closing a file.
  if (!lock.take(ctx, s.batch_file)) return batchInUse(ctx, lock.refusedBy());
  // The count record holds entries + 1: one pending voucher gives 2, while 0 or 1 leaves nothing
  // to warn about.
  if (OpenCheckBatch(ctx, s.batch_file) < 2) return Step::Go;
  frame::ShowMessage(ctx, {.text = "WARNING!!! - Vouchers Previously Selected For Payment", .row = 24, .column = 1, .bright = true});
  frame::ShowMessage(ctx, {.text = ctx.SingleFund
                                       ? "Press <F2> to cancel previous check batch or <ESC> to return to the menu."
                                       : "Press <F10> to select a new cash account or <F2> to cancel previous check batch",
                           .row = 25, .column = 1});
  for (;;) {
    const uint8_t k = frame::ReadKey(ctx);
    if (k == frame::key::kEsc && ctx.SingleFund) frame::EndProgram();
    if (k == frame::key::kF10 && !ctx.SingleFund) {
      // The file is closed before the lock goes, so another workstation cannot get the lock while
      // this one still has the batch open.
      CloseCheckBatch(ctx);
      lock.release();
      return Step::Again;
    }
    // This is F2, the key after F1. The old batch is gone from here on: Esc at a later prompt does
    // not bring it back.
    if (k == frame::key::kF1 + 1) {
      CancelCheckBatch(ctx);
      frame::WriteScreenText(ctx.screen(), std::string(80, ' '), 24, 1, console::kNormal);
      // The whole warning line goes, so no tail of it stays beside the shorter text.
      frame::WriteScreenText(ctx.screen(), std::string(80, ' '), 25, 1, console::kNormal);
      frame::ShowMessage(ctx, {.text = "Press <ESC> to Re-Enter Selections", .row = 25, .column = 1});
      return Step::Go;
    }
  }
}

// Sets the account, its batch file and its heading, then returns what checkPreviousBatch decided.
// An invalid number is asked again here, whereas a held batch or F10 goes back through askRest,
// which in modes 3 and 4 asks for the vendor again too.
Step askCashAccount(frame::ProgramContext& ctx, Selection& s, const frame::CashAccounts& accounts,
                    frame::BatchLock& lock) {
  if (ctx.SingleFund) {
    s.cash_account = '1';
    s.batch_file = std::string(records::batchFileName('1', true));
    s.cash_heading.clear();
    return checkPreviousBatch(ctx, s, lock);
  }
  for (;;) {
    const std::string answer =
        frame::ShowMessage(ctx, {.text = "Enter Cash Account No. (1-4) ", .row = 10, .column = 15, .input_length = 1});
    if (answer == kEsc) return Step::Menu;
    const double n = records::numericValue(answer);
    if (n != 1 && n != 2 && n != 3 && n != 4) {
      frame::ShowMessage(ctx, {.text = "Invalid Account", .row = 10, .column = 52});
      ctx.console.pause(kBriefPause);
      continue;
    }
    // Answer 3 becomes account '3' and title index 3: the titles are indexed by the account number
    // itself, so index 0 is not used here.
    s.cash_account = static_cast<char>('0' + static_cast<int>(n));
    s.batch_file = std::string(records::batchFileName(s.cash_account, false));
    const std::string& title = accounts.CashAccountTitle[static_cast<size_t>(n)];
    frame::ShowMessage(ctx, {.text = title, .row = 10, .column = 52, .bright = true});
    const Step step = checkPreviousBatch(ctx, s, lock);
    s.cash_heading = "For Cash Account " + frame::TrimRight(title);
    return step;
  }
}

// The defaults stand for no limit: as text, 999999 sorts after any real YYMMDD date, and given
// stays false to tell that no date was entered.
struct Cutoff {
  std::string date = "999999";  // YYMMDD
  std::string caption = "ALL";
  bool given = false;
};

// One cut-off date; Enter alone is "ALL SELECTED" in modes 2 and 4 and today in
// modes 1 and 3. Nothing on Esc.
std::optional<Cutoff> askCutoff(frame::ProgramContext& ctx, const Selection& s, const std::string& prompt, int row) {
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = 15, .input_length = 6});
    if (answer == kEnter && s.selectedOnly()) {
      frame::WriteScreenText(ctx.screen(), "ALL SELECTED", row, 15 + static_cast<int>(prompt.size()) + 2, console::kNormal);
      return Cutoff{};
    }
    // AskDate is handed the Esc answer too and passes it back in d.answer, hence the test for Esc
    // comes after this call.
    const frame::DateAnswer d = frame::AskDate(ctx, answer, row, 15, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, ctx.WorkingDate);
    if (d.invalid) continue;
    if (d.answer == kEsc) return std::nullopt;
    // The stored form puts the year first so that dates sort in order: 123199 becomes 991231. The
    // caption keeps the date as shown.
    return Cutoff{frame::shownToStored(d.answer), d.answer, true};
  }
}

// Single-fund form: 'C' or 'S', nothing on Esc.
std::optional<char> askReportMode(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.clear = true});
  for (;;) {
    const std::string answer =
        frame::ShowMessage(ctx, {.text = "Print Combined or Separated Selection Report (C/S)?", .row = 10, .input_length = 1});
    if (answer == kEsc) return std::nullopt;
    if (answer == "C" || answer == "c") return 'C';
    if (answer == "S" || answer == "s") return 'S';
  }
}

// Everything after the menu; nothing to go back to it.
std::optional<Selection> askRest(frame::ProgramContext& ctx, int mode, const frame::CashAccounts& accounts,
                                 frame::BatchLock& lock) {
  Selection s;
  s.mode = mode;
  s.today = frame::shownToStored(ctx.WorkingDate);
  for (;;) {
    frame::ShowMessage(ctx, {.title = true});
    frame::ShowMessage(ctx, {.text = "Press <ESC> to Re-Enter Selections", .row = 24, .column = 1});
    if (s.oneVendor()) {
      const Step vendor = askVendor(ctx, s);
      if (vendor == Step::Menu) return std::nullopt;
      if (vendor == Step::Again) continue;
    }
    const Step cash = askCashAccount(ctx, s, accounts, lock);
    if (cash == Step::Menu) return std::nullopt;
    // From here the batch is open and locked, and the early returns below leave it to askSelection
    // to close it.
    if (cash == Step::Go) break;
  }
  const auto due = askCutoff(ctx, s, "Pay vouchers with Due Dates thru      (MMDDYY)", 12);
  if (!due) return std::nullopt;
  s.due_cutoff = due->date;
  s.due_caption = due->caption;
  const auto discount = askCutoff(ctx, s, "Pay vouchers with Discounts Date thru (MMDDYY)", 14);
  if (!discount) return std::nullopt;
  s.discount_cutoff = discount->date;
  s.discount_given = discount->given;
  ctx.console.pause(kBriefPause);
  if (ctx.SingleFund) {
    const auto report_mode = askReportMode(ctx);
    if (!report_mode) return std::nullopt;
    s.report_mode = *report_mode;
  }
  return s;
}

}  // namespace

std::optional<Selection> askSelection(frame::ProgramContext& ctx, const frame::CashAccounts& accounts,
                                      frame::BatchLock& lock) {
  const int mode = askMode(ctx);
  auto s = askRest(ctx, mode, accounts, lock);
  // An Esc at the vendor or cash account prompt gets here too, with no batch open.
  if (!s) LeaveCheckBatch(ctx, lock);
  return s;
}

}  // namespace preselect
