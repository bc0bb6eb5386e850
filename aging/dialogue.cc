/*
 * Asks the operator for the options of an aged trial balance, opens the record files and runs the
 * chosen report. The files are opened once, before the questions, and the loop then repeats the
 * questions until a report finishes. Esc at the first questions ends the program, while Esc at a
 * later one drops the answers and starts the questions again.
 */
#include "aging/dialogue.h"

#include <cctype>
#include <optional>

#include "aging/reports.h"
#include "aging/trial_balance.h"
#include "frame/aging.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/report_run.h"

namespace aging {

namespace {

const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

// One of the letters of `choices` in either case, asked until given; nothing on Esc.
std::optional<char> askLetter(frame::ProgramContext& ctx, const std::string& prompt, int row, int column,
                              const std::string& choices) {
  for (;;) {
    const std::string answer =
        frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = column, .input_length = 1});
    // Esc is itself a one-character answer, so it is told apart before the letters are looked up;
    // otherwise the question would just be repeated.
    if (answer == kEsc) return std::nullopt;
    if (answer.size() != 1) continue;
    // toupper() is undefined for a negative char, hence the cast through unsigned char.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (choices.find(c) != std::string::npos) return c;
  }
}

std::string askAsOfDate(frame::ProgramContext& ctx) {
  const std::string prompt = "Enter Balance as of Date (MMDDYY)";
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = prompt, .row = 12, .column = 15, .input_length = 6});
    const frame::DateAnswer d = frame::AskDate(ctx, answer, 12, 15, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, ctx.WorkingDate);
    if (d.invalid) continue;
    if (d.answer == kEsc) frame::EndProgram();
    return d.answer;
  }
}

// The options of one trial balance, or nothing when Esc sends the operator back
// to the beginning.
std::optional<Options> askOptions(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.title = true});
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Return to Menu", .row = 24, .column = 1});
  Options o;
  // Outside single fund the question is skipped and `separated` stays false, which matches the
  // files runAgedTrialBalance opens.
  if (ctx.SingleFund) {
    const auto form = askLetter(ctx, "Print Combined or Separated Trial Balance (C/S)?", 10, 15, "CS");
    if (!form) frame::EndProgram();
    o.separated = *form == 'S';
  }
  o.as_of = askAsOfDate(ctx);
  // 03/15/24 becomes 240315 here, the form TrialBalance::take compares with a voucher's stored
  // dates.
  o.as_of_stored = frame::shownToStored(o.as_of);
  o.as_of_day = frame::DayNumberBy(o.as_of, frame::MonthTable::ThroughDecember).value_or(0);
  // From here on Esc returns nothing instead of ending the program, so the hint on row 24 changes
  // with it.
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Re-Enter Selections", .row = 24, .column = 1});
  const auto future = askLetter(ctx, "Do you want to include all future vouchers in report? (Y/N)", 14, 0, "YN");
  if (!future) return std::nullopt;
  o.include_future = *future == 'Y';
  const auto detail = askLetter(ctx, "Print Voucher Detail? (Y/N)", 16, 15, "YN");
  if (!detail) return std::nullopt;
  o.detail = *detail == 'Y';
  // The separated report follows a key of the distribution file, so it has no order to choose.
  if (!o.separated) {
    const auto order = askLetter(ctx, "Print By Vendor Name or Vendor Key? (N/K) ", 18, 15, "NK");
    if (!order) return std::nullopt;
    o.by_name = *order == 'N';
  }
  return o;
}

}  // namespace

void runAgedTrialBalance(frame::ProgramContext& ctx) {
  const frame::CompanyHeadings company = frame::LoadCompanyHeadings(ctx, 80);
  if (ctx.SingleFund) {
    frame::OpenRecordFile(ctx, kVoucherFile, "SFINV");
    frame::OpenRecordFile(ctx, kDistributionFile, "SFDISTR");
    frame::OpenRecordFile(ctx, kCompanyListFile, "LORNFILE");
  } else {
    frame::OpenRecordFile(ctx, kVoucherFile, "INVOICE");
  }
  frame::OpenRecordFile(ctx, kVendorFile, "VENDOR");
  for (;;) {
    const auto options = askOptions(ctx);
    if (!options) continue;
    // An outcome other than Finished goes round again for a fresh set of options, without
    // reopening the files.
    const frame::ReportOutcome outcome = frame::RunReport(ctx, ' ', [&] {
      if (options->separated) PrintSeparatedReport(ctx, company, *options);
      else PrintCombinedReport(ctx, company, *options);
    });
    if (outcome == frame::ReportOutcome::Finished) return;
  }
}

}  // namespace aging
