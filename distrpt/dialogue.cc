/*
 * Asks the operator for the report's selections and runs the report with them. The setup is read
 * once and the report files are opened once; then questions and printing repeat until a run
 * finishes. Esc at the method question ends the program, while Esc at a later question starts the
 * dialogue again. Each pass builds a new Selection, so no answer carries over from an abandoned
 * one.
 */
#include "distrpt/dialogue.h"

#include <tuple>

#include "distrpt/distribution_report.h"
#include "distrpt/selection.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/report_run.h"
#include "records/company_layouts.h"
#include "records/fields.h"
#include "records/ledger_layouts.h"

namespace distrpt {

namespace {

const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

bool yes(const std::string& a) { return a == "Y" || a == "y"; }
bool no(const std::string& a) { return a == "N" || a == "n"; }

std::string text(std::string_view record, const records::Field& f) { return std::string(records::getText(record, f)); }

// Both records are copied out of their buffers before the files are closed. Closing matters
// because openReportFiles uses numbers 1 and 4 again, for INVOICE and CHART.
Setup readSetup(frame::ProgramContext& ctx) {
  Setup s;
  s.headings = frame::LoadCompanyHeadings(ctx, 80);
  s.method = records::methodOf(s.headings.AccountingMethod);
  frame::OpenRecordFile(ctx, 1, "APACCTS", 255);
  std::string key(records::kOneRecordKey);
  std::ignore = frame::CallRecordManager(ctx, store::Op::GetEqual, 1, key, 0);
  const std::string setup = ctx.file(1).RecordBuffer;
  frame::CloseDataFile(ctx, 1);
  // Accounts are kept from slot 1, so an account number is its own index, while the layout table
  // counts from 0.
  for (int k = 1; k <= 7; ++k) {
    const records::AccountEntryFields& e = records::kAccountEntries[k - 1];
    s.accounts[static_cast<size_t>(k)] = {text(setup, e.number), text(setup, e.sub), text(setup, e.title)};
  }
  frame::OpenRecordFile(ctx, 4, "NAMEGL", 255);
  key = std::string(records::kOneRecordKey);
  std::ignore = frame::CallRecordManager(ctx, store::Op::GetEqual, 4, key, 0);
  const std::string end = text(ctx.file(4).RecordBuffer, records::kLedgerCompanyLayout.field("PeriodEndDate"));
  frame::CloseDataFile(ctx, 4);
  // Only slashes are put in, the order of the parts stays: "123199" becomes "12/31/99".
  s.default_period = end.substr(0, 2) + "/" + end.substr(2, 2) + "/" + end.substr(4, 2);
  return s;
}

// The selections of one run, or nothing to start the dialogue again.
std::optional<Selection> askSelection(frame::ProgramContext& ctx, const Setup& setup) {
  frame::ShowMessage(ctx, {.title = true});
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Return to Menu", .row = 24, .column = 1});
  Selection s;
  // Starts from the stored method each time, so a method switched before an Esc is not kept for
  // the next pass.
  s.period.method = setup.method;
  // Anything but Y, N or Esc asks the question again.
  for (;;) {
    const std::string name = setup.method == records::Method::Cash ? "CASH" : "ACCRUAL";
    frame::ShowMessage(ctx, {.text = "Your Accounting Method is " + name, .row = 8, .column = 15, .bright = true});
    const std::string a =
        frame::ShowMessage(ctx, {.text = "Is This Correct? (Y/N) ", .row = 10, .column = 15, .input_length = 1});
    if (a == kEsc) frame::EndProgram();
    if (yes(a)) break;
    if (no(a)) {
      // For this run only: the company record keeps its method.
      s.period.method = setup.method == records::Method::Cash ? records::Method::Accrual : records::Method::Cash;
      break;
    }
  }
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Re-Enter Selections", .row = 24, .column = 1});
  const std::string prompt = "Enter Period Ending Date. (MMDDYY)";
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = prompt, .row = 12, .column = 15, .input_length = 6});
    const frame::DateAnswer d = frame::AskDate(ctx, answer, 12, 15, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, setup.default_period);
    // An invalid date repeats the question; only an accepted answer gets as far as the Esc test
    // and the heading's date.
    if (d.invalid) continue;
    if (d.answer == kEsc) return std::nullopt;
    s.period_shown = d.answer;
    break;
  }
  for (;;) {
    const std::string a = frame::ShowMessage(
        ctx, {.text = "Print Distribution thru Period End ONLY? (Y/N) ", .row = 14, .column = 15, .input_length = 1});
    if (a == kEsc) return std::nullopt;
    // The cut-off is compared as text with stored dates, so "999999" lets every six-digit date
    // through. The date shown in the heading stays the one entered either way.
    if (yes(a)) s.period.cut_off = frame::shownToStored(s.period_shown);
    else if (no(a)) s.period.cut_off = "999999";
    else continue;
    break;
  }
  const std::string a =
      frame::ShowMessage(ctx, {.text = "Enter Cash Account No. (1-4) ", .row = 16, .column = 15, .input_length = 1});
  if (a == kEsc) return std::nullopt;
  std::string caption = "ALL";
  // "3" selects accounts[3] and its title. Any other answer, a bare Enter included, leaves
  // cash_account alone, and the report then filters by account only if one is set.
  if (a.size() == 1 && a[0] >= '1' && a[0] <= '4') {
    s.cash_account = a[0];
    caption = setup.accounts[static_cast<size_t>(a[0] - '0')].title;
  }
  frame::ShowMessage(ctx, {.text = caption, .row = 16, .column = 50, .bright = true});
  // The heading is centred by its length, so trailing blanks from the title would push it to the
  // left.
  s.heading_line = "For Cash Account: " + frame::TrimRight(caption);
  ctx.console.pause(200);
  return s;
}

}  // namespace

void runDistributionReport(frame::ProgramContext& ctx) {
  const Setup setup = readSetup(ctx);
  openReportFiles(ctx);
  for (;;) {
    // The report works on references to the setup and this selection, so both have to outlive the
    // RunReport call.
    const auto selection = askSelection(ctx, setup);
    if (!selection) continue;
    // Esc while printing comes back here with every total reset.
    if (frame::RunReport(ctx, ' ', [&] { printDistributionReport(ctx, setup, *selection); }) ==
        frame::ReportOutcome::Finished)
      return;
  }
}

}  // namespace distrpt
