/*
 * Asks the operator for a cash account and a period, lists the register for them, and repeats
 * until the listing says the program should end. askSelection gathers the answers, with askDate
 * repeating each date question until it is valid, and an empty selection starts the questions
 * again. The record files are opened once, before the loop, and serve each register listed.
 */
#include "paylog/dialogue.h"

#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/report_run.h"
#include "frame/screen_text.h"
#include "paylog/check_register.h"

namespace paylog {

namespace {

const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

enum class Step { Again, Go };

// Asks for one date until it is valid; nothing when the operator pressed Esc.
std::optional<std::string> askDate(frame::ProgramContext& ctx, const std::string& prompt, int row) {
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = 15, .input_length = 6});
    const frame::DateAnswer d = frame::AskDate(ctx, answer, row, 15, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, ctx.WorkingDate);
    if (d.invalid) continue;
    if (d.answer == kEsc) return std::nullopt;
    return d.answer;
  }
}

// The selection of one register, or nothing to start the dialogue again.
std::optional<Selection> askSelection(frame::ProgramContext& ctx, const Setup& setup) {
  frame::ShowMessage(ctx, {.title = true});
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Return to Menu", .row = 24, .column = 1});
  Selection s;
  if (!ctx.SingleFund) {
    const std::string answer =
        frame::ShowMessage(ctx, {.text = "Enter Cash Account No. (1-4): ", .row = 10, .column = 15, .input_length = 1});
    if (answer == kEsc) frame::EndProgram();
    std::string caption = "ALL";
    // Anything but a single digit 1 to 4, an empty answer included, selects all accounts. The
    // answer "3" gives cash account '3' and title index 3. For all accounts the listing must start
    // at '1', because Register::run only counts upwards, to '4'.
    if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '4') {
      s.cash_account = answer[0];
      caption = setup.accounts.CashAccountTitle[static_cast<size_t>(answer[0] - '0')];
    } else {
      s.all_cash_accounts = true;
      s.cash_account = '1';
    }
    frame::ShowMessage(ctx, {.text = caption, .row = 10, .column = 55, .bright = true});
    s.heading_line = "For Cash Account: " + frame::TrimRight(caption);
  }
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Re-Enter Selections", .row = 24, .column = 1});
  auto begin = askDate(ctx, "Enter Beginning Date Desired (MMDDYY): ", 12);
  if (!begin) {
    // In the single-fund form this is the first question, so Esc has to leave the program here:
    // starting again would only ask the same date.
    if (ctx.SingleFund) frame::EndProgram();
    return std::nullopt;
  }
  auto end = askDate(ctx, "Enter Ending Date Desired (MMDDYY):    ", 14);
  if (!end) return std::nullopt;
  ctx.console.pause(200);
  s.begin_date = *begin;
  s.end_date = *end;
  return s;
}

}  // namespace

void runCheckRegister(frame::ProgramContext& ctx) {
  Setup setup;
  setup.headings = frame::LoadCompanyHeadings(ctx, 80);
  setup.accounts = frame::LoadCashAccountTitles(ctx);
  // The numbers must match the constants check_register.cc reads by: 1 for vouchers, 2 for
  // vendors, 3 for voided checks.
  frame::OpenRecordFile(ctx, 1, ctx.SingleFund ? "SFINV" : "INVOICE");
  frame::OpenRecordFile(ctx, 2, "VENDOR");
  frame::OpenRecordFile(ctx, 3, "VOIDCHK");
  for (;;) {
    auto selection = askSelection(ctx, setup);
    if (!selection) continue;
    // When printRegister throws, the assignment below is skipped, and this value keeps the loop
    // going.
    AfterRegister after = AfterRegister::NewRegister;  // also after the operator quit it
    frame::RunReport(ctx, ' ', [&] { after = printRegister(ctx, setup, *selection); });
    if (after == AfterRegister::EndProgram) return;
  }
}

}  // namespace paylog
