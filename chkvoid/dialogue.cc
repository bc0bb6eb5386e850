/*
 * Leads the operator through voiding recorded checks and passes each confirmed request on to
 * voidCheck. runCheckVoid loads the settings, opens the files and finishes interrupted voids
 * before the first question, then loops over the questions; Esc at a question comes back as
 * nullopt and drops the check in hand. A Session carries the cash account, the check book, the
 * locks and the last outcome from one round to the next. The questions run without the batch lock:
 * it is taken only after the operator confirms, and the check is then looked up again, so the
 * answers may have gone stale by that point.
 */
#include "chkvoid/dialogue.h"

#include <chrono>
#include <memory>
#include <optional>

#include "bank/positive_pay.h"
#include "chkvoid/files.h"
#include "chkvoid/recorded_check.h"
#include "chkvoid/void_step.h"
#include "frame/batch_lock.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/loaders.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/print_using.h"
#include "payrun/check_form.h"
#include "payrun/checkbook.h"
#include "records/catalogue.h"
#include "records/numbers.h"
#include "store/installation_locks.h"

namespace chkvoid {

namespace {

using namespace std::chrono_literals;
using records::Cents;

// An input field hands Esc back as a one-character string, so answers are compared with this
// string and not with the key code.
const std::string kEsc(1, static_cast<char>(frame::key::kEsc));
constexpr int kMessageRow = 22;
// As the check run: a balance change of another program takes milliseconds.
constexpr auto kLockWait = 1000ms;

// State of one run of the dialogue. The check book only borrows the lock service that locks owns,
// so locks must stay in place for as long as check_book is used. The batch lock object is made
// once, but is held only while a void is under way.
struct Session {
  explicit Session(frame::ProgramContext& c) : ctx(c) {}
  frame::ProgramContext& ctx;
  frame::CashAccounts accounts;
  CheckBookAccess check_book;
  std::unique_ptr<store::LockService> locks;
  std::unique_ptr<frame::BatchLock> batch_lock;
  records::Method method = records::Method::Accrual;
  char cash_account = '1';
  std::string message;  // the outcome of the last check, shown on the next screen
};

// Needs s.check_book.linked to be set already, since that decides whether the check-book files are
// opened. The voucher file is opened under two numbers, so a lookup of a whole voucher has its own
// position and record buffer and leaves those of kVouchers alone.
void openFiles(Session& s) {
  frame::ProgramContext& ctx = s.ctx;
  const char* vouchers = ctx.SingleFund ? "SFINV" : "INVOICE";
  frame::OpenRecordFile(ctx, files::kVouchers, vouchers);
  frame::OpenRecordFile(ctx, files::kOtherVouchers, vouchers);
  frame::OpenRecordFile(ctx, files::kVendors, "VENDOR");
  if (ctx.SingleFund) {
    frame::OpenRecordFile(ctx, files::kSingleFundLines, "SFDISTR");
  } else {
    frame::OpenRecordFile(ctx, files::kDescriptions, "INVDESC");
    frame::OpenRecordFile(ctx, files::kDistributions, "APDISTR");
  }
  frame::OpenRecordFile(ctx, files::kPaymentStep, "PAYSTEP");
  frame::OpenRecordFile(ctx, files::kVoids, "VOIDCHK");
  frame::OpenRecordFile(ctx, files::kVoidVouchers, "VOIDVCH");
  frame::OpenRecordFile(ctx, files::kVoidExpenses, "VOIDDIST");
  if (s.check_book.linked) {
    frame::OpenRecordFile(ctx, files::kCheckBookAccounts, "CHKACCT");
    frame::OpenRecordFile(ctx, files::kCheckBookTransactions, "CHKTRAN");
    frame::OpenRecordFile(ctx, files::kCheckBookXref, "CHKXREF");
  }
}

// Blanks the whole row first, because a short text written over a longer one would leave the old
// tail standing. An empty text therefore just clears the message.
void say(frame::ProgramContext& ctx, const std::string& text) {
  frame::ShowMessage(ctx, {.text = std::string(80, ' '), .row = kMessageRow, .column = 1});
  if (!text.empty()) frame::ShowMessage(ctx, {.text = text, .row = kMessageRow, .bright = true});
}

// The mask is 11 characters wide, with the place for the sign at the end. That fixed width lines
// up the columns in showCheck; outcomeText trims the blanks away for use in a sentence.
std::string amountText(Cents amount) { return frame::printUsing("###,###.##-", {amount}); }

std::string trimmed(const std::string& s) {
  // A text of blanks alone has no first character to start from, and substr at npos would throw,
  // hence the separate empty result.
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : frame::TrimRight(s.substr(first));
}

std::string fitted(std::string s, size_t width) {
  // Cuts as well as pads: at width 10 a text of 12 characters loses its last two, so a column
  // never pushes the next one aside.
  s.resize(width, ' ');
  return s;
}

// --- the questions ------------------------------------------------------------

// The cash account, or nothing on Esc.
std::optional<char> askCashAccount(Session& s) {
  frame::ProgramContext& ctx = s.ctx;
  if (ctx.SingleFund) return '1';
  for (;;) {
    const std::string a = frame::ShowMessage(
        ctx, {.text = "Enter Cash Account No. (1-4): ", .row = 6, .column = 15, .input_length = 1});
    if (a == kEsc) return std::nullopt;
    // This test has to come before the titles and account numbers are read, since the digit is
    // their index: '3' reads element 3, and element 0 is not used here.
    if (a.size() != 1 || a[0] < '1' || a[0] > '4') {
      frame::ShowMessage(ctx, {.text = "Invalid Cash Account", .row = 6, .column = 50});
      continue;
    }
    frame::ShowMessage(ctx, {.text = fitted(s.accounts.CashAccountTitle[static_cast<size_t>(a[0] - '0')], 20),
                             .row = 6, .column = 50, .bright = true});
    if (s.check_book.linked) {
      // Without a cross reference no check of the cash account reached the check
      // book, so a void of one has nothing to give back there.
      const auto id = payrun::findCheckBookId(ctx, payrun::companyCode(ctx),
                                              s.accounts.AccountNumber[static_cast<size_t>(a[0] - '0')]);
      // Assigned whether or not an id was found, so the id of an account chosen in an earlier
      // round cannot stay behind. Fifteen blanks stand for no check book.
      s.check_book.check_book_id = id.value_or(std::string(15, ' '));
    }
    return a[0];
  }
}

// The check to void, found on the cash account; nothing on Esc.
std::optional<RecordedCheck> askCheck(Session& s) {
  frame::ProgramContext& ctx = s.ctx;
  for (;;) {
    const std::string a = frame::ShowMessage(
        ctx, {.text = "Enter check number to void : ", .row = 8, .column = 15, .input_length = 6});
    if (a == kEsc) return std::nullopt;
    // An empty answer, or one starting with a control character, counts as 0 and meets the same
    // refusal as a typed 0. The cast matters where char is signed: a byte above 127 would
    // otherwise be negative and pass for a control character.
    const long number = a.empty() || static_cast<uint8_t>(a[0]) < 32 ? 0 : static_cast<long>(records::numericValue(a));
    if (number <= 0) {
      say(ctx, "Invalid Check Number");
      continue;
    }
    // findCheck compares check numbers as text, so the typed number is first brought into the form
    // of checkNumberText.
    const std::string check_no = payrun::checkNumberText(number);
    const FindResult found = findCheck(ctx, s.cash_account, check_no);
    // Recorded is the one outcome that leaves the loop; the others explain themselves on the
    // message row and the question is put again. void_on_file may be dereferenced under
    // AlreadyVoid because findCheck reports that outcome only when it is set.
    switch (found.outcome) {
      case CheckFound::Recorded:
        // Clears the refusal of an earlier try, which would otherwise stand beside the questions
        // that follow.
        say(ctx, "");
        return found.check;
      case CheckFound::NotRecorded:
        say(ctx, "Check " + check_no + " is not recorded on cash account " + std::string(1, s.cash_account) + ".");
        break;
      case CheckFound::AlreadyVoid:
        say(ctx, "Check " + check_no + " is already void: voided " +
                     frame::storedToShown(found.void_on_file->void_date) + ".");
        break;
      case CheckFound::WholeVoucherMissing:
        say(ctx, "Check " + check_no + " paid a part of voucher " + found.missing_voucher +
                     ", which is not on file.");
        break;
    }
  }
}

// The void date (YYMMDD), not before the check date; nothing on Esc.
std::optional<std::string> askVoidDate(Session& s, const RecordedCheck& check) {
  frame::ProgramContext& ctx = s.ctx;
  for (;;) {
    const std::string prompt = "Enter void date. (MMDDYY)";
    const std::string a = frame::ShowMessage(ctx, {.text = prompt, .row = 10, .column = 15, .input_length = 6});
    const frame::DateAnswer d = frame::AskDate(ctx, a, 10, 15, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, ctx.WorkingDate);
    if (d.invalid) continue;
    if (d.answer == kEsc) return std::nullopt;
    const std::string date = frame::shownToStored(d.answer);
    // In YYMMDD form the order of the texts is the order of the dates within a century: 240115
    // sorts before 240201. A void on the check date itself is accepted.
    if (date < check.check_date) {
      say(ctx, "The void date is before the check date " + frame::storedToShown(check.check_date) + ".");
      continue;
    }
    say(ctx, "");
    return date;
  }
}

// Esc gives nullopt and abandons the check, while a lone control key gives an empty reason and the
// void goes on. Callers must test the optional and not the text.
std::optional<std::string> askReason(Session& s) {
  const std::string a = frame::ShowMessage(
      s.ctx, {.text = "Enter reason for the void : ", .row = 12, .column = 15, .input_length = 30});
  if (a == kEsc) return std::nullopt;
  if (a.size() == 1 && static_cast<uint8_t>(a[0]) < 32) return std::string();
  return a;
}

void showCheck(frame::ProgramContext& ctx, const RecordedCheck& c) {
  frame::ShowMessage(ctx, {.text = "Check " + c.check_no + "   Date " + frame::storedToShown(c.check_date) +
                                       "   Amount " + amountText(c.net),
                           .row = 14, .column = 15, .bright = true});
  frame::ShowMessage(ctx, {.text = "Payee " + frame::TrimRight(c.payee) + " - " + c.vendor_key, .row = 15, .column = 15});
  frame::ShowMessage(ctx, {.text = "Voucher  Invoice No.  Inv Date        Paid   Discount        Net",
                           .row = 16, .column = 8});
  int row = 17;
  for (size_t i = 0; i < c.vouchers.size(); ++i, ++row) {
    // Rows 17 to 21 hold the list, as row 22 belongs to the messages. Five vouchers fill it
    // exactly; with eight, rows 17 to 20 show four, and row 21 is reached with i = 4 and reads
    // "... and 4 more vouchers".
    if (row == 21 && c.vouchers.size() > 5) {
      frame::ShowMessage(ctx, {.text = "... and " + std::to_string(c.vouchers.size() - i) + " more vouchers",
                               .row = row, .column = 8});
      break;
    }
    const PaidVoucher& p = c.vouchers[i];
    frame::ShowMessage(ctx, {.text = p.voucher.VoucherNo + "   " + fitted(p.voucher.InvoiceNo, 10) + "   " +
                                         frame::storedToShown(p.voucher.InvoiceDate) + "  " + amountText(p.pay) +
                                         amountText(p.discount) + amountText(p.net),
                             .row = row, .column = 8});
  }
}

// Y voids, N or Esc does not.
bool confirmed(frame::ProgramContext& ctx) {
  // Other keys just repeat the question, so a stray Enter neither voids the check nor drops it.
  for (;;) {
    const std::string a =
        frame::ShowMessage(ctx, {.text = "Void this check? (Y/N)", .row = 23, .column = 15, .input_length = 1});
    if (a == "Y" || a == "y") return true;
    if (a == "N" || a == "n" || a == kEsc) return false;
  }
}

// --- the void -------------------------------------------------------------------

bool paymentStepOpen(frame::ProgramContext& ctx, char cash_account) {
  // The key is the cash account's digit alone. That a record exists is the whole answer; its
  // contents are not looked at.
  std::string key(1, cash_account);
  return frame::CallRecordManager(ctx, store::Op::GetEqual, files::kPaymentStep, key, 0) == store::status::kOk;
}

std::string outcomeText(const RecordedCheck& c, const VoidDone& done, const std::string& check_book_id) {
  const std::string check = "Check " + c.check_no + " is void";
  // The amount is named only when it was posted. NotLinked adds nothing and falls through to the
  // plain sentence at the end.
  switch (done.check_book) {
    case CheckBookResult::Posted:
      return check + ": " + trimmed(amountText(c.net)) + " back in check book " +
             frame::TrimRight(check_book_id) + ".";
    case CheckBookResult::NoAccount:
      return check + "; check book " + frame::TrimRight(check_book_id) + " has no account record.";
    case CheckBookResult::CheckNotInBook:
      return check + "; the check book holds no record of the check.";
    case CheckBookResult::NotLinked: break;
  }
  return check + ".";
}

// The void under the batch's lock, so that no check run records or selection
// pays the cash account's vouchers meanwhile; the message of what became of it.
std::string voidUnderBatchLock(Session& s, const VoidRequest& request) {
  frame::ProgramContext& ctx = s.ctx;
  // A refused lock returns at once, as there is nothing to release. Past this point the branches
  // only set the message and meet at the one release below, so a new branch should do the same and
  // not return early.
  if (!s.batch_lock->take(ctx, records::batchFileName(s.cash_account, ctx.SingleFund)))
    return "The check batch of this cash account is in use: held by " + s.batch_lock->refusedBy() + ".";
  std::string message;
  const auto& folder = ctx.settings.positive_pay_folder;
  // Checked before anything is voided, so that a folder unable to take the file stops the void
  // while the records are still untouched. With no folder set there is nothing to check.
  const auto folder_problem = folder ? bank::folderProblem(*folder) : std::nullopt;
  if (folder_problem) {
    message = "The positive pay folder cannot take the void's file: " + *folder_problem + ".";
  } else if (paymentStepOpen(ctx, s.cash_account)) {
    message = "An interrupted check run of this cash account is open: finish it first.";
  } else {
    // Read again under the lock: what is voided is the check as it stands now.
    const FindResult again = findCheck(ctx, s.cash_account, request.check.check_no);
    if (again.outcome != CheckFound::Recorded) {
      message = "Check " + request.check.check_no + " changed meanwhile: nothing was voided.";
    } else {
      VoidRequest now = request;
      // The void date, the reason and the method stay as answered; the vouchers and amounts come
      // from the fresh read, not from what the screen showed.
      now.check = again.check;
      message = outcomeText(now.check, voidCheck(ctx, now, s.check_book), s.check_book.check_book_id);
    }
  }
  s.batch_lock->release();
  return message;
}

void titleScreen(Session& s) {
  frame::ShowMessage(s.ctx, {.title = true});
  frame::ShowMessage(s.ctx, {.text = "Press <Esc> to return to menu.", .row = 24, .column = 1});
  if (!s.message.empty()) say(s.ctx, s.message);
  // Cleared once shown, so an outcome appears on one screen only and does not return after the
  // next check is abandoned.
  s.message.clear();
}

void showFinishedVoids(Session& s, const std::vector<FinishedVoid>& finished) {
  frame::ProgramContext& ctx = s.ctx;
  frame::ShowMessage(ctx, {.clear = true});
  frame::ShowMessage(ctx, {.text = "An interrupted void was finished:", .row = 4});
  int row = 6;
  for (const FinishedVoid& f : finished) {
    // Rows 6 to 21 have room for sixteen voids; further ones are finished all the same but not
    // listed, which keeps row 24 free for the prompt.
    if (row > 21) break;
    const char* outcome = f.check_book == CheckBookResult::Posted      ? "  its amount is back in the check book"
                          : f.check_book == CheckBookResult::NoAccount ? "  the check book has no such account"
                                                                       : "  its positive pay file is written";
    frame::ShowMessage(ctx, {.text = "Cash account " + std::string(1, f.cash_account) + "  check " + f.check_no + outcome,
                             .row = row++});
  }
  frame::ShowMessage(ctx, {.text = "Press <ENTER> to continue.", .row = 24});
  while (frame::ReadKey(ctx) != frame::key::kEnter) {
  }
}

}  // namespace

// The order of the setup matters: linked is set before openFiles reads it, and the lock service
// takes its database from the check-book accounts file, which must be open by then. Interrupted
// voids are finished before the first question, so findCheck does not meet a half-done one.
void runCheckVoid(frame::ProgramContext& ctx) {
  Session s(ctx);
  // Both read through file number 1 before the vouchers take it.
  s.method = records::methodOf(frame::LoadCompanyHeadings(ctx, 0).AccountingMethod);
  s.accounts = frame::LoadCashAccountTitles(ctx);
  s.check_book.linked = ctx.settings.checkbook_link;
  s.check_book.home = frame::TrimRight(ctx.StartPath);
  openFiles(s);
  // Only created here; voidUnderBatchLock takes and releases it for each void, so other programs
  // are not held up while the operator is typing.
  s.batch_lock = std::make_unique<frame::BatchLock>(ctx, "CHKVOID");
  if (s.check_book.linked) {
    s.locks = store::openLockService(ctx.installation, *ctx.file(files::kCheckBookAccounts).FileHandle.database(),
                                     "CHKVOID " + ctx.CurrentCompany, kLockWait, store::WhileAFatalScreenWaits::Release);
    s.check_book.locks = s.locks.get();
  }
  const std::vector<FinishedVoid> finished = finishInterruptedVoids(ctx, s.check_book);
  if (!finished.empty()) showFinishedVoids(s, finished);
  for (;;) {
    titleScreen(s);
    const auto cash_account = askCashAccount(s);
    if (!cash_account) return;
    s.cash_account = *cash_account;
    const auto check = askCheck(s);
    if (!check) {
      // The single-fund form has no cash account question to go back to: askCashAccount would
      // answer '1' again at once and Esc could never leave the program.
      if (ctx.SingleFund) return;
      continue;
    }
    const auto void_date = askVoidDate(s, *check);
    if (!void_date) continue;
    const auto reason = askReason(s);
    if (!reason) continue;
    showCheck(ctx, *check);
    if (!confirmed(ctx)) {
      s.message = "Check " + check->check_no + " was not voided.";
      continue;
    }
    // Shown by titleScreen at the start of the next round.
    s.message = voidUnderBatchLock(s, {*check, *void_date, *reason, s.method});
  }
}

}  // namespace chkvoid
