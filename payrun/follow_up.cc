// After "Y" at the confirmation: the recording, the check-book posting, the
// overflow print and the batch consumed, as one step that happens exactly once
// (docs/payrun-exactly-once.md); and the finishing of a step a crash interrupted.

#include <map>

#include "frame/call.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/record_transaction.h"
#include "frame/report/print_using.h"
#include "payrun/check_form.h"
#include "payrun/check_run.h"
#include "payrun/files.h"
#include "payrun/payee.h"
#include "payrun/payment.h"
#include "payrun/recording.h"
#include "payrun/step_bank_file.h"
#include "payrun/step_overflow.h"

namespace payrun {

namespace {

void centred(frame::ProgramContext& ctx, const std::string& text, int row) {
  frame::ShowMessage(ctx, {.text = text, .row = row});
}

std::string amountText(records::Cents amount) { return frame::printUsing("###,###.##-", {amount}); }

void waitForEnter(frame::ProgramContext& ctx) {
  centred(ctx, "Press <ENTER> to continue.", 24);
  while (frame::ReadKey(ctx) != frame::key::kEnter) {
  }
}

// Lists on the screen what the run left out; nothing when it left nothing out.
void showLeftOut(CheckRun& run, const PostingOutcome& posting, int row) {
  frame::ProgramContext& ctx = run.ctx;
  for (const NotPosted& n : posting.no_account) {
    if (row > 22) break;
    centred(ctx, "Check " + frame::TrimRight(n.check.check_no.substr(n.check.check_no.find_first_not_of(' '))) +
                     "  " + amountText(n.check.net) + "  not posted: no check-book account",
            row++);
  }
  for (const SkippedEntry& s : run.skipped) {
    if (row > 22) break;
    centred(ctx, "Voucher " + s.voucher_no.substr(0, 5) + "  not printed or recorded: " + s.reason, row++);
  }
}

// Ends the step however the overflow print is left: Esc at its destination still
// consumes the batch before the program ends.
BatchEnd printOverflowAndEnd(CheckRun& run, const Step& step, const PostingOutcome& posting, bool print) {
  try {
    if (print) printOverflow(run, posting);
  } catch (const frame::EndOfProgram& e) {
    if (e.exit_code == frame::kExitNormal) endStep(run.ctx, step, *run.batch, run.check_book_link);
    throw;
  }
  return endStep(run.ctx, step, *run.batch, run.check_book_link);
}

// The checks the recording books, each the batch entries that carry its number.
// They are what goes to the check book, not the transfer records of the last
// printing: a restart after the last good check prints only the checks after it,
// and the checks printed before the interruption must be posted all the same.
class CheckTotals {
 public:
  void add(frame::ProgramContext& ctx, long check_no, const records::Voucher& v, const Payment& p) {
    auto [at, first] = checks_.try_emplace(check_no);
    if (first) at->second.print_name = readPayee(ctx, v.VendorKey).print_name;
    at->second.net += p.net;
  }
  // In check number order, as they printed; a check of net 0.00 is not posted.
  std::vector<TransferRecord> toPost() const {
    std::vector<TransferRecord> all;
    for (const auto& [number, c] : checks_)
      if (!c.net.isZero()) all.push_back(transferOf(number, c.print_name, c.net));
    return all;
  }

 private:
  struct Check {
    std::string print_name;
    records::Cents net;
  };
  std::map<long, Check> checks_;
};

}  // namespace

void recordCheckRun(CheckRun& run) {
  frame::ProgramContext& ctx = run.ctx;
  Step step;
  step.cash_account = run.cash_account;
  step.run_id = newRunId();
  step.check_date = run.check_date;
  step.check_book_id = run.check_book_link ? run.check_book_id : std::string(15, ' ');
  step.batch_count = run.batch->count();
  step.batch_print = run.batch->fingerprint();
  step.overflow = run.overflows;

  frame::ShowMessage(ctx, {.clear = true});
  // Durable before the recording commits, so a restart can still print it.
  if (step.overflow > 0)
    keepStepOverflow(stepOverflowPath(*run.batch, step.cash_account), *ctx.file(files::kOverflow).WorkFile,
                     step.overflow);
  if (ctx.settings.positive_pay_folder)
    keepStepBankFile(stepBankFilePath(*run.batch, step.cash_account), step.run_id, newBankFileStamp(ctx));
  {
    frame::RecordTransaction act(ctx, files::kVouchers);
    CheckTotals checks;
    for (int n = 2; n <= step.batch_count; ++n) {
      if (run.isSkipped(n)) continue;
      const BatchEntry e = run.batch->entry(n);
      if (!e.check_no) {  // the batch was damaged after it was printed
        run.skipped.push_back({n, e.voucher_no, "check number out of range"});
        continue;
      }
      auto r = readVoucher(ctx, e.voucher_no);
      if (!r) {
        run.skipped.push_back({n, e.voucher_no, "voucher not found"});
        continue;
      }
      checks.add(ctx, *e.check_no, r->voucher, paymentOf(r->voucher, run.check_date));
      recordVoucher(ctx, *r, *e.check_no, run.check_date);
      ++step.recorded;
    }
    // Kept with or without the check book: the bank file is made of them too.
    const std::vector<TransferRecord> to_post = checks.toPost();
    step.checks = static_cast<int>(to_post.size());
    writeStep(ctx, step, to_post);
    act.commit();
  }
  writeOwedBankFile(run, step);

  PostingOutcome posting;
  if (run.check_book_link && step.checks > 0) {
    CheckBookAccess access{*run.locks, run.home};
    posting = postChecks(ctx, step, access);
  }
  const bool left_out = !posting.no_account.empty() || !run.skipped.empty();
  printOverflowAndEnd(run, step, posting, run.overflows > 0 || left_out);
  if (left_out) {
    frame::ShowMessage(ctx, {.clear = true});
    centred(ctx, "The check run left these out:", 4);
    showLeftOut(run, posting, 6);
    waitForEnter(ctx);
  }
}

void finishInterruptedStep(CheckRun& run, const Step& step) {
  frame::ProgramContext& ctx = run.ctx;
  run.screen_taken = true;
  run.skipped.clear();
  frame::ShowMessage(ctx, {.clear = true});
  centred(ctx, "The recording of an interrupted check run is being finished.", 6);
  writeOwedBankFile(run, step);
  PostingOutcome posting;
  if (run.check_book_link && step.checks > 0) {
    CheckBookAccess access{*run.locks, run.home};
    posting = postChecks(ctx, step, access);
  }
  const bool overflow_kept = step.overflow > 0 && restoreStepOverflow(stepOverflowPath(*run.batch, step.cash_account),
                                                                      *ctx.file(files::kOverflow).WorkFile, step.overflow);
  run.overflows = overflow_kept ? step.overflow : 0;
  const BatchEnd end = printOverflowAndEnd(run, step, posting, overflow_kept || !posting.no_account.empty());
  frame::ShowMessage(ctx, {.clear = true});
  centred(ctx, "An interrupted check run of cash account " + std::string(1, step.cash_account) + " was finished.", 4);
  centred(ctx, "Vouchers recorded before the interruption: " + std::to_string(step.recorded), 6);
  if (run.check_book_link)
    centred(ctx, "Checks posted to the check book now: " + std::to_string(posting.posted_now) +
                     "   before the interruption: " + std::to_string(posting.posted_before),
            7);
  centred(ctx,
          end == BatchEnd::Consumed          ? "The check batch is consumed."
          : end == BatchEnd::AlreadyConsumed ? "The check batch was already consumed."
                                             : "A newer check batch is pending; it was left as it is.",
          8);
  if (step.overflow > 0 && !overflow_kept)
    centred(ctx, "The check detail overflow of the interrupted run could not be printed again.", 9);
  showLeftOut(run, posting, 10);
  waitForEnter(ctx);
}

}  // namespace payrun
