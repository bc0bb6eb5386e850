/*
 * Runs the program from opening the files to the operator's last choice. Each round of the loop
 * asks for a selection, prints the report while gathering the vouchers in a RunOutcome, and then
 * asks what to do with them. The gathered vouchers reach the check batch file only once the
 * operator chooses to print checks or to save. A round that goes back to the menu has passed
 * through LeaveCheckBatch, so the next one starts with no batch open and no lock held.
 */
#include "preselect/program.h"

#include "frame/data_files.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/report_run.h"
#include "preselect/check_batch.h"
#include "preselect/dialogue.h"
#include "preselect/precheck_report.h"
#include "preselect/selection_run.h"
#include "preselect/files.h"
#include "records/work_layouts.h"

namespace preselect {

namespace {

const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

void openFiles(frame::ProgramContext& ctx) {
  frame::OpenRecordFile(ctx, kVoucherFileNumber, ctx.SingleFund ? "SFINV" : "INVOICE");
  if (ctx.SingleFund) frame::OpenRecordFile(ctx, kDistributionFileNumber, "SFDISTR");
  frame::OpenRecordFile(ctx, kVendorFileNumber, "VENDOR");
  if (ctx.SingleFund) frame::OpenRecordFile(ctx, kCompanyListFileNumber, "LORNFILE");
  // The work file is made on first use by sectionShare, so a run may end without one; the clean-up
  // asks first.
  ctx.deleteWorkFiles = [](frame::ProgramContext& c) {
    if (c.file(kShareWorkFileNumber).WorkFile) frame::DeleteWorkFile(c, kShareWorkFileNumber);
  };
}

void noVouchersFound(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.text = "No vouchers found for the range you selected.", .centre = true, .clear = true, .bright = true});
  frame::ReadKey(ctx);
}

enum class AfterRun { PrintChecks, Reselect, SaveAndEnd, EndUnsaved };

AfterRun askWhatNext(frame::ProgramContext& ctx, const RunOutcome& out) {
  frame::ShowMessage(ctx, {.clear = true});
  frame::ShowMessage(ctx, {.text = "Pre-Check Complete", .row = 8, .column = 30, .bright = true});
  frame::ShowMessage(ctx, {.text = "To Continue Processing", .row = 10, .column = 28});
  frame::ShowMessage(ctx, {.text = "1. Print A/P checks.", .row = 12, .column = 24});
  frame::ShowMessage(ctx, {.text = "2. Reselect report options.", .row = 13, .column = 24});
  frame::ShowMessage(ctx, {.text = "3. Return to menu after saving selections.", .row = 14, .column = 24});
  if (out.left_over > 0)
    frame::ShowMessage(ctx, {.text = std::to_string(out.left_over) + " qualifying voucher(s) left for the next run: the batch holds " +
                                         std::to_string(records::kBatchMaxEntries),
                             .row = 20, .bright = true});
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = "Selection :", .row = 16, .column = 29, .input_length = 1});
    if (answer == "1") return AfterRun::PrintChecks;
    if (answer == "2") return AfterRun::Reselect;
    if (answer == "3") return AfterRun::SaveAndEnd;
    if (answer == kEsc) return AfterRun::EndUnsaved;
  }
}

void writeBatch(frame::ProgramContext& ctx, const Selection& s, RunOutcome out) {
  frame::ShowMessage(ctx, {.text = " Updating Check Batch File", .centre = true, .clear = true, .blink = true, .bright = true});
  // The separated report gets its batch from separatedBatch, replacing the one handed in; out is a
  // copy, so the caller's outcome stays as it was.
  if (ctx.SingleFund && s.report_mode == 'S') out = separatedBatch(ctx, s, true);
  WriteCheckBatch(ctx, out.batch);
}

}  // namespace

void runPreCheckSelection(frame::ProgramContext& ctx) {
  const frame::CompanyHeadings headings = frame::LoadCompanyHeadings(ctx, 79);
  const frame::CashAccounts accounts = frame::LoadCashAccountTitles(ctx);
  // The files must be open before the dialogue, which looks up the vendor in one of them.
  openFiles(ctx);
  // Held from the choice of the cash account until the batch is written or kept.
  frame::BatchLock batch_lock(ctx, "PRESELCT");
  for (;;) {
    const auto selection = askSelection(ctx, accounts, batch_lock);
    if (!selection) continue;
    RunOutcome out;
    const bool separated = ctx.SingleFund && selection->report_mode == 'S';
    // A selection that writes nothing while it walks (every mode but marking all
    // vouchers, and not the separated report, which deletes distribution lines left
    // without a voucher) reads from one snapshot between waits, as a report does.
    // One that writes reads each voucher's latest state before it writes it back.
    ctx.record_manager.setSnapshotReads(selection->mode != kModeAll && !separated);
    const auto outcome = frame::RunReport(ctx, ' ', [&] {
      out = separated ? runSeparated(ctx, *selection, headings) : runCombined(ctx, *selection, headings);
    });
    // Switched off after an abandoned report too, before the batch is written or the next
    // selection is asked for.
    ctx.record_manager.setSnapshotReads(false);
    if (outcome == frame::ReportOutcome::Abandoned) {
      LeaveCheckBatch(ctx, batch_lock);
      continue;
    }
    // A combined report that only names damaged vouchers counts as printed, so the operator can
    // get to the next menu with an empty batch.
    if (!out.printed) {
      noVouchersFound(ctx);
      LeaveCheckBatch(ctx, batch_lock);
      continue;
    }
    switch (askWhatNext(ctx, out)) {
      case AfterRun::PrintChecks:
        // Written while the lock is still held, so whoever takes it next finds the complete batch.
        writeBatch(ctx, *selection, out);
        // The check run starts in this program's place and takes the lock itself.
        LeaveCheckBatch(ctx, batch_lock);
        ctx.NextProgram = "PAYRUN";
        return;
      case AfterRun::Reselect:
        LeaveCheckBatch(ctx, batch_lock);
        continue;
      case AfterRun::SaveAndEnd:
        writeBatch(ctx, *selection, out);
        return;
      // The batch file stays as the dialogue left it, without the vouchers just listed; a previous
      // batch cancelled there stays cancelled.
      case AfterRun::EndUnsaved:
        return;
    }
  }
}

}  // namespace preselect
