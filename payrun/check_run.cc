/*
 * Carries a check run from opening its files to the end menu. One CheckRun holds the state and
 * passes in turn through the dialogue, the printing passes, the operator's confirmation and the
 * recording. Leaving the dialogue or the passes early, or answering that the checks printed
 * wrongly, sends control back to the start of the dialogue, so this run's checks are recorded only
 * after a Y. The files opened here stay open across those rounds; the batch file is opened by the
 * dialogue.
 */
#include "payrun/check_run.h"

#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "payrun/files.h"
#include "payrun/step_bank_file.h"
#include "records/work_layouts.h"
#include "store/installation_locks.h"

namespace payrun {

namespace {

using namespace std::chrono_literals;

// A balance change of another program takes milliseconds; a lock held longer than
// this is refused, and the operator retries.
constexpr auto kLockWait = 1000ms;

void openWorkFile(frame::ProgramContext& ctx, int n, const char* name, int length) {
  // The name goes into the file table first, because the open call is given only the file number
  // and the record length.
  ctx.file(n).FileName = name;
  frame::OpenWorkFile(ctx, n, length);
}

// Needs run.check_book_link to be set already, since it decides whether the check-book files are
// opened.
void openFiles(CheckRun& run) {
  frame::ProgramContext& ctx = run.ctx;
  frame::OpenRecordFile(ctx, files::kVouchers, ctx.SingleFund ? "SFINV" : "INVOICE");
  frame::OpenRecordFile(ctx, files::kVendors, "VENDOR");
  openWorkFile(ctx, files::kOverflow, "OVERFLOW.TMP", 114);
  if (!ctx.SingleFund) frame::OpenRecordFile(ctx, files::kDescriptions, "INVDESC");
  frame::OpenRecordFile(ctx, files::kStep, "PAYSTEP");
  frame::OpenRecordFile(ctx, files::kStepChecks, "PAYCHKS");
  if (run.check_book_link) {
    frame::OpenRecordFile(ctx, files::kCheckBookAccounts, "CHKACCT");
    frame::OpenRecordFile(ctx, files::kCheckBookTransactions, "CHKTRAN");
    frame::OpenRecordFile(ctx, files::kCheckBookXref, "CHKXREF");
    frame::OpenRecordFile(ctx, files::kPosted, "CHKPOST");
    openWorkFile(ctx, files::kTransfer, "CHKBOOK.TMP", 46);
  }
}

// Installed as the context's clean-up hook. Numbers without a work file are passed over: the
// transfer file, for one, is opened only when the check book is linked.
void deleteWorkFiles(frame::ProgramContext& ctx) {
  for (int n : {files::kTransfer, files::kOverflow, files::kDistributionWork})
    if (ctx.file(n).WorkFile) frame::DeleteWorkFile(ctx, n);
}

// The end menu after the batch is consumed.
void endMenu(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.clear = true});
  frame::ShowMessage(ctx, {.text = "To Continue Processing", .row = 11, .column = 25});
  frame::ShowMessage(ctx, {.text = "1. Print A/P check register.", .row = 14, .column = 20});
  frame::ShowMessage(ctx, {.text = "2. Return to the menu.", .row = 16, .column = 20});
  for (;;) {
    const std::string a = frame::ShowMessage(ctx, {.text = "Selection :", .row = 18, .column = 25, .input_length = 1});
    if (a == "1") {
      ctx.NextProgram = "PAYLOG";
      return;
    }
    if (a == "2" || a == std::string(1, static_cast<char>(frame::key::kEsc))) return;
  }
}

// "Did the checks print correctly?": true to record them.
bool confirmed(frame::ProgramContext& ctx) {
  for (;;) {
    frame::ShowMessage(ctx, {.clear = true});
    const std::string a =
        frame::ShowMessage(ctx, {.text = "Did the checks print correctly? (Y/N)", .centre = true, .input_length = 1});
    // Esc ends the program here with the checks unrecorded, while N returns to the caller, which
    // starts the dialogue again.
    if (a == std::string(1, static_cast<char>(frame::key::kEsc))) frame::EndProgram();
    if (a == "Y" || a == "y") return true;
    if (a == "N" || a == "n") return false;
  }
}

}  // namespace

bool CheckRun::isSkipped(int entry) const {
  for (const auto& s : skipped)
    if (s.entry == entry) return true;
  return false;
}

void runCheckPrinting(frame::ProgramContext& ctx) {
  CheckRun run(ctx);
  run.check_book_link = ctx.settings.checkbook_link;
  run.home = frame::TrimRight(ctx.StartPath);
  run.headings = frame::LoadCompanyHeadings(ctx, 0);
  run.accounts = frame::LoadCashAccountTitles(ctx);
  ctx.deleteWorkFiles = deleteWorkFiles;
  openFiles(run);
  requireBankFolder(ctx);  // before anything prints or an interrupted run goes on
  run.batch_lock = std::make_unique<frame::BatchLock>(ctx, "PAYRUN");
  // This must follow openFiles, because the lock service is built on the database behind the open
  // CHKACCT file.
  if (run.check_book_link)
    run.locks = store::openLockService(ctx.installation, *ctx.file(files::kCheckBookAccounts).FileHandle.database(),
                                       "PAYRUN " + ctx.CurrentCompany, kLockWait,
                                       store::WhileAFatalScreenWaits::Release);
  // Each continue starts again at the first question; askRunParameters then releases the batch
  // lock and resets the restart values itself.
  for (;;) {
    if (!askRunParameters(run)) continue;
    if (!printChecks(run)) continue;
    if (!confirmed(ctx)) continue;
    recordCheckRun(run);
    endMenu(ctx);
    return;
  }
}

}  // namespace payrun
