// The check run's dialogue: cash account and batch, company name, check date,
// restart or reprint, alignment forms and the starting check number.

#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/record_manager.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/channel.h"
#include "frame/screen_text.h"
#include "frame/report/report_run.h"
#include "payrun/check_form.h"
#include "payrun/check_numbers.h"
#include "payrun/check_plan.h"
#include "payrun/check_run.h"
#include "payrun/files.h"
#include "payrun/form_printer.h"
#include "payrun/recording.h"
#include "payrun/step_bank_file.h"
#include "payrun/step_overflow.h"
#include "records/catalogue.h"
#include "records/numbers.h"

namespace payrun {

namespace {

// ShowMessage hands back Esc as a one-character string, so answers are compared with this string
// and not with the key code.
const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

bool isYes(const std::string& a) { return a == "Y" || a == "y"; }
bool isNo(const std::string& a) { return a == "N" || a == "n"; }

// A Y/N question; Esc comes back as Esc.
std::string askYesNo(frame::ProgramContext& ctx, const std::string& prompt, int row) {
  // Any other answer, an empty one included, asks again on the same row. Callers can therefore
  // test for Esc and for one of the two letters and take the rest as the other.
  for (;;) {
    const std::string a = frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = 15, .input_length = 1});
    if (a == kEsc || isYes(a) || isNo(a)) return a;
  }
}

// One key of a "press Enter or Esc" screen: Esc ends the program.
void enterOrEnd(frame::ProgramContext& ctx) {
  // Returns only on Enter, so whatever follows a call is the path of an operator who goes on.
  for (;;) {
    const uint8_t k = frame::ReadKey(ctx);
    if (k == frame::key::kEsc) frame::EndProgram();
    if (k == frame::key::kEnter) return;
  }
}

void centred(frame::ProgramContext& ctx, const std::string& text, int row) {
  frame::ShowMessage(ctx, {.text = text, .row = row});
}

void noVouchersScreen(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.clear = true});
  centred(ctx, "No vouchers selected for desired cash account.", 13);
  // A single-fund company has no other cash account to choose, so the choice is left out and the
  // Esc line moves up. Enter is still accepted there; askRunParameters then ends the program
  // itself.
  if (!ctx.SingleFund) {
    centred(ctx, "Press one of the following keys:", 15);
    centred(ctx, "Press <ENTER> to select a new cash account.", 17);
    centred(ctx, "- or -", 18);
  }
  centred(ctx, "Press <ESC> to return to the menu.", ctx.SingleFund ? 16 : 19);
  frame::Locate(ctx.screen(), 20, 1);
  enterOrEnd(ctx);
}

// A cash account refused with a message of two lines: Enter chooses another, Esc ends.
void refusedCashAccountScreen(frame::ProgramContext& ctx, const std::string& first, const std::string& second) {
  frame::ShowMessage(ctx, {.clear = true});
  centred(ctx, first, 13);
  centred(ctx, second, 15);
  if (!ctx.SingleFund) {
    centred(ctx, "Press one of the following keys:", 17);
    centred(ctx, "Press <ENTER> to select a new cash account.", 19);
    centred(ctx, "- or -", 20);
  }
  centred(ctx, "Press <ESC> to return to the menu.", ctx.SingleFund ? 17 : 21);
  frame::Locate(ctx.screen(), 22, 1);
  enterOrEnd(ctx);
}

void noCrossReferenceScreen(frame::ProgramContext& ctx) {
  refusedCashAccountScreen(ctx, "This cash account was not found in the check book cross reference",
                           "for the company your currently working in.");
}

void batchInUseScreen(frame::ProgramContext& ctx, const std::string& holder) {
  refusedCashAccountScreen(ctx, "The check batch of this cash account is being printed at another workstation.",
                           "Held by " + holder);
}

// Entries whose voucher is gone, whose payment needs a part no digit is left for,
// or whose stored check number is out of range (a damaged batch, which would record
// a wrong number) are named before anything prints and then neither printed nor
// recorded.
void findUnpayableEntries(CheckRun& run) {
  // Runs each time a batch is opened. The entries it collects are passed over by planChecks
  // through isSkipped, so they take no check number.
  frame::ProgramContext& ctx = run.ctx;
  // An earlier round of the dialogue may have left entries of another batch here, and their
  // numbers would wrongly skip entries of this one.
  run.skipped.clear();
  {
    // Reads alone, from one snapshot.
    const frame::SnapshotReadsScope snapshot(ctx.record_manager);
    const int count = run.batch->count();
    // Vouchers begin at entry 2, which is why openBatch treats a count of 1 as an empty batch.
    for (int n = 2; n <= count; ++n) {
      const BatchEntry e = run.batch->entry(n);
      // Tested before the voucher is read, and followed by continue, so an entry is listed once
      // with one reason.
      if (!e.check_no) {
        run.skipped.push_back({n, e.voucher_no, "check number out of range"});
        continue;
      }
      const auto r = readVoucher(ctx, e.voucher_no);
      if (!r)
        run.skipped.push_back({n, e.voucher_no, "voucher not found"});
      else if (splitsAPart(r->voucher) && !partDigitLeft(ctx, r->voucher.VoucherNo))
        run.skipped.push_back({n, e.voucher_no, "no part number left"});
    }
  }
  if (run.skipped.empty()) return;
  // Tells askRunParameters that its own screen has been overwritten and must be drawn again.
  run.screen_taken = true;
  frame::ShowMessage(ctx, {.clear = true});
  centred(ctx, "These vouchers of the batch will be neither printed nor recorded:", 3);
  int row = 5;
  for (const SkippedEntry& s : run.skipped) {
    // Rows 5 to 21 hold 17 entries; an 18th finds row at 22 and is replaced by the line that
    // points to the report.
    if (row > 21) {
      centred(ctx, "... and more: see the check detail overflow report.", row);
      break;
    }
    centred(ctx, "Voucher " + s.voucher_no.substr(0, 5) + "  " + s.reason, row++);
  }
  centred(ctx, "Press <ENTER> to continue.", 24);
  // Enter alone goes on; unlike the refusal screens, Esc does not end the program here.
  while (frame::ReadKey(ctx) != frame::key::kEnter) {
  }
}

bool positiveNumber(const std::string& answer, long& value) {
  // A first character below 32 is a control key such as Esc, not a digit. The empty test must come
  // first, because it guards answer[0].
  if (answer.empty() || static_cast<uint8_t>(answer[0]) < 32) return false;
  // The value is written before it is judged, so callers may use it only when the result is true:
  // "0" sets 0 and returns false.
  value = static_cast<long>(records::numericValue(answer));
  return value > 0;
}

// Step 8: the last good check; false on Esc.
bool askLastValidCheck(CheckRun& run) {
  frame::ProgramContext& ctx = run.ctx;
  for (;;) {
    const std::string a = frame::ShowMessage(
        ctx, {.text = "Enter last valid check number printed : ", .row = 16, .column = 15, .input_length = 6});
    if (a == kEsc) return false;
    long number = 0;
    if (!positiveNumber(a, number)) {
      frame::ShowMessage(ctx, {.text = "Invalid Check Number    ", .row = 17, .column = 50});
      continue;
    }
    // Zero can stand for "not found" because the search starts at entry 2.
    int found = 0;
    // The search goes on after a match, so the last entry with the number wins. If one check paid
    // entries 5, 6 and 7, found is 7, and planChecks, which treats the restart entry as already
    // printed, begins after the whole check and not in the middle of it.
    for (int n = 2; n <= run.batch->count(); ++n)
      if (run.batch->entry(n).check_no == number) found = n;
    if (found == 0) {
      frame::ShowMessage(ctx, {.text = "Check Number Not Found  ", .row = 17, .column = 50});
      continue;
    }
    frame::ShowMessage(ctx, {.text = std::string(31, ' '), .row = 17, .column = 50});
    // This is above zero by positiveNumber, and planChecks relies on that: a nonzero last_valid is
    // its sign that the run is a restart.
    run.last_valid = number;
    run.restart_point = found;
    return true;
  }
}

// Step 10: a number from which every check of the run is free on the bank
// account; false on Esc. A refusal names the number in use and the next free
// start below the prompt and asks again.
bool askStartingNumber(CheckRun& run) {
  frame::ProgramContext& ctx = run.ctx;
  // Keeps VOIDCHK open for as long as the questions last and closes it on every return from this
  // method.
  const CheckNumbersInUse numbers(run);
  // The lookup object cannot be copied, which std::function requires of what it holds, so a lambda
  // refers to it instead. The lambda must not outlive numbers.
  const NumberInUse in_use = [&numbers](long n) { return numbers(n); };
  // With an empty plan the count is 0, no number is looked up and any positive starting number is
  // accepted.
  const int checks = static_cast<int>(run.plan.size());
  const int row = run.prompt_row + 2;
  for (;;) {
    const std::string a =
        frame::ShowMessage(ctx, {.text = "Enter starting check number : ", .row = row, .column = 15, .input_length = 6});
    if (a == kEsc) return false;
    long number = 0;
    // An unusable answer is asked for again without a message.
    if (!positiveNumber(a, number)) continue;
    // The whole range is tested, not just the number typed. With 4 checks, a start of 1001 and
    // only 1003 in use, used is 1003; the search for the next start begins at 1002, meets 1003 and
    // settles on 1004, since 1004 to 1007 are free.
    if (const auto used = firstInUse(in_use, number, checks)) {
      const auto next = nextFreeStart(in_use, number, checks);
      const std::string text = "Check " + std::to_string(*used) + " is already used. " +
                               (next ? "Next free starting number: " + std::to_string(*next)
                                     : std::string("No free numbers are left for this run."));
      // Columns 15 to 80 are 66 places, and the padding wipes what a longer refusal left there.
      // The min keeps the unsigned subtraction from wrapping round for a longer text.
      frame::ShowMessage(ctx, {.text = text + std::string(66 - std::min<size_t>(66, text.size()), ' '),
                               .row = row + 1, .column = 15});
      continue;
    }
    // Removes an earlier refusal once a number is accepted.
    frame::ShowMessage(ctx, {.text = std::string(66, ' '), .row = row + 1, .column = 15});
    run.check_number = number;
    return true;
  }
}

FormSetup formSetup(const CheckRun& run) {
  FormSetup s;
  s.company_code = run.ctx.CurrentCompany;
  s.check_date = run.check_date_shown;
  s.company_name_on_checks = run.company_name;
  s.payroll_stub = run.headings.PayrollStubAttached == "Y";
  s.name = run.headings.HeadingName;
  s.street = run.headings.HeadingStreet;
  s.city_line = run.headings.HeadingCityLine;
  // True for an empty city as well as for one of blanks only, since neither has a character that
  // is not a blank.
  s.city_blank = run.headings.CompanyCity.find_first_not_of(' ') == std::string::npos;
  s.phone = run.headings.CompanyPhone;
  return s;
}

}  // namespace

// Makes the local function reachable through check_run.h, so callers elsewhere get the same values
// as the alignment form here.
FormSetup runFormSetup(const CheckRun& run) { return formSetup(run); }

// Runs again whenever the dialogue starts over, so it first lets go of the previous batch. A false
// return after the lock is taken leaves it held until askRunParameters next starts or the program
// ends.
bool openBatch(CheckRun& run) {
  frame::ProgramContext& ctx = run.ctx;
  frame::FileEntry& f = ctx.file(files::kBatch);
  if (f.WorkFile) f.WorkFile->close();
  f.WorkFile.reset();
  run.batch.reset();
  // The file name depends on the cash account and also names the lock, so it must be set before
  // the lock is taken.
  f.FileName = std::string(records::batchFileName(run.cash_account, ctx.SingleFund));
  // Another run printing this batch would record it a second time.
  if (!run.batch_lock->take(ctx, f.FileName)) {
    batchInUseScreen(ctx, run.batch_lock->refusedBy());
    return false;
  }
  // Opened only once the lock is held, so no work is done on a batch that another run is printing.
  run.batch.emplace(frame::OpenWorkFile(ctx, files::kBatch, 10));
  // Cleared before the steps that may show a screen of their own, so that a value from an earlier
  // round does not cause a needless redraw.
  run.screen_taken = false;
  // An interrupted recording is finished before the entries are counted, so the test below sees
  // the batch as that recording leaves it.
  if (auto step = findStep(ctx, run.cash_account)) {
    finishInterruptedStep(run, *step);
  } else {
    // Left by a crash after its run ended, or before its recording committed.
    dropStepOverflow(stepOverflowPath(*run.batch, run.cash_account));
    dropStepBankFile(stepBankFilePath(*run.batch, run.cash_account));
  }
  if (run.batch->count() <= 1) {
    noVouchersScreen(ctx);
    return false;
  }
  if (run.check_book_link) {
    // The account tables are indexed by the digit itself: cash account '3' reads element 3.
    const auto id = findCheckBookId(ctx, companyCode(ctx),
                                    run.accounts.AccountNumber[static_cast<size_t>(run.cash_account - '0')]);
    if (!id) {
      noCrossReferenceScreen(ctx);
      return false;
    }
    run.check_book_id = *id;
  }
  findUnpayableEntries(run);
  return true;
}

// False sends the caller round to the first question again, while EndProgram is used where there
// is no earlier question to go back to.
bool askRunParameters(CheckRun& run) {
  frame::ProgramContext& ctx = run.ctx;
  // The answers of an abandoned round would otherwise survive: a last_valid left over would make
  // planChecks restart in the middle of a batch that is to be printed in full.
  run.restart_point = 2;
  run.last_valid = 0;
  run.prompt_row = 18;
  run.batch_lock->release();  // the batch is chosen again below
  frame::ShowMessage(ctx, {.title = true});
  frame::ShowMessage(ctx, {.text = "Press <Esc> to return to menu.", .row = 24, .column = 1});

  if (ctx.SingleFund) {
    run.cash_account = '1';
    // With one fund there is no other account to offer, so a batch that cannot be opened ends the
    // program.
    if (!openBatch(run)) frame::EndProgram();
    if (run.screen_taken) {
      frame::ShowMessage(ctx, {.title = true});
      frame::ShowMessage(ctx, {.text = "Press <Esc> to return to menu.", .row = 24, .column = 1});
    }
  } else {
    for (;;) {
      const std::string a = frame::ShowMessage(
          ctx, {.text = "Enter Cash Account No. (1-4): ", .row = 6, .column = 15, .input_length = 1});
      if (a == kEsc) frame::EndProgram();
      // The size is tested first, so a[0] is read only when there is exactly one character. The
      // range also keeps the index into the account tables between 1 and 4.
      if (a.size() != 1 || a[0] < '1' || a[0] > '4') {
        frame::ShowMessage(ctx, {.text = "Invalid Cash Account", .row = 6, .column = 50});
        continue;
      }
      run.cash_account = a[0];
      if (!openBatch(run)) return false;
      if (run.screen_taken) {
        frame::ShowMessage(ctx, {.title = true});
        frame::ShowMessage(ctx, {.text = "Press <Esc> to return to menu.", .row = 24, .column = 1});
        // The redraw wipes the answered question too, so it is written back together with the
        // digit that was typed.
        frame::ShowMessage(ctx, {.text = std::string("Enter Cash Account No. (1-4): ") + a, .row = 6, .column = 15});
      }
      frame::ShowMessage(ctx, {.text = run.accounts.CashAccountTitle[static_cast<size_t>(a[0] - '0')] + "     ",
                               .row = 6, .column = 50, .bright = true});
      break;
    }
  }

  const std::string name = askYesNo(ctx, "Would you like your company name on your checks? (Y/N)", 8);
  if (name == kEsc) {
    // In a single-fund run this is the first question, so Esc ends the program; otherwise it goes
    // back to the choice of cash account.
    if (ctx.SingleFund) frame::EndProgram();
    return false;
  }
  run.company_name = isYes(name);

  for (;;) {
    const std::string prompt = "Enter check date. (MMDDYY)";
    const std::string a = frame::ShowMessage(ctx, {.text = prompt, .row = 10, .column = 15, .input_length = 6});
    // AskDate judges the typed text, and a bare Enter takes the working date as its default. An
    // invalid date blanks the rest of the row and asks again.
    const frame::DateAnswer d = frame::AskDate(ctx, a, 10, 15, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, ctx.WorkingDate);
    if (d.invalid) {
      frame::ShowMessage(ctx, {.text = std::string(33, ' '), .row = 10, .column = 48});
      continue;
    }
    if (d.answer == kEsc) return false;
    run.check_date_shown = d.answer;
    // Both forms are kept: 07/15/89 is shown on the form, and 890715 is what checkBookDate
    // expects.
    run.check_date = frame::shownToStored(d.answer);
    break;
  }

  const std::string restart = askYesNo(ctx, "Is this a RESTART of an interrupted check run? (Y/N) ", 12);
  if (restart == kEsc) return false;
  if (isNo(restart)) {
    // The later prompts follow the last question asked: row 14 without a restart, 16 after a full
    // reprint and 18 after the last valid check number. The starting number goes two rows lower
    // still.
    run.prompt_row = 14;
  } else {
    const std::string all = askYesNo(ctx, "Do you want to reprint ALL checks? (Y/N) ", 14);
    if (all == kEsc) return false;
    if (isYes(all)) {
      run.prompt_row = 16;
      // last_valid stays 0 on this path, so planChecks prints entry 2 as well and does not take it
      // for a check already printed.
      run.restart_point = 2;
    } else if (!askLastValidCheck(run)) {
      return false;
    }
  }

  // Offers alignment forms until the answer is N, so the operator can adjust the paper and try
  // again.
  for (;;) {
    const std::string a = askYesNo(ctx, "Do you want to print an alignment check? (Y/N)", run.prompt_row);
    if (a == kEsc) return false;
    if (isNo(a)) break;
    const FormSetup setup = formSetup(run);
    frame::RunReport(ctx, 'S', [&] {
      ChannelFormPrinter printer(ctx.report);
      // The starting number has not been asked for in this round, so check_number is 0 or left
      // from an earlier one. Overflow lines of the alignment form are discarded and do not reach
      // the overflow report.
      CheckForm form(setup, printer, [](const OverflowLine&) {}, run.check_number);
      form.alignment();
    }, setup.formLines());
    frame::ShowMessage(ctx, {.title = true});
  }

  // The plan must exist before the starting number is asked for, because its size tells how many
  // numbers have to be free.
  run.plan = planChecks(run);
  return askStartingNumber(run);
}

}  // namespace payrun
