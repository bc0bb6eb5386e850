/*
 * Opens the report's files, then goes round between asking the operator for the options and
 * running the report. runVoucherReport loads the headings and account titles once into a Setup
 * that each pass shares. askOptions fills a fresh Options on each pass and returns nothing when
 * the questions are to start over. A complete set of answers goes to printCombinedReport, run
 * under frame::RunReport, whose outcome decides between leaving and asking again.
 */
#include "vouchrpt/dialogue.h"

#include <optional>

#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/report_run.h"
#include "records/numbers.h"
#include "vouchrpt/voucher_report.h"

namespace vouchrpt {

namespace {

// Kept as a one-character string because an answer ended by this key is compared with it whole.
const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

// An answer field left empty answers with the key that ended it.
bool leftEmpty(const std::string& a) { return a.empty() || (a.size() == 1 && static_cast<unsigned char>(a[0]) < 32); }

std::string ask(frame::ProgramContext& ctx, const std::string& prompt, int row, int length) {
  return frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = 15, .input_length = length});
}

// "Y"/"N" in either case; nothing on Esc.
std::optional<bool> askYesNo(frame::ProgramContext& ctx, const std::string& prompt, int row) {
  // Any other answer, an empty one included, puts the question again, so the caller sees only a
  // yes, a no, or nothing for Esc.
  for (;;) {
    const std::string a = ask(ctx, prompt, row, 1);
    if (a == kEsc) return std::nullopt;
    if (a == "Y" || a == "y") return true;
    if (a == "N" || a == "n") return false;
  }
}

// A typed voucher number as the range keeps it: right-justified in five places and,
// when it holds only digits and blanks, zero-filled.
std::string rangeVoucherNo(std::string typed) {
  // Padding comes first, so that "12" becomes "   12" and then "00012", while "A1" holds a letter
  // and keeps its blanks as "   A1".
  if (typed.size() < 5) typed.insert(0, 5 - typed.size(), ' ');
  if (typed.find_first_not_of("0123456789 ") == std::string::npos) typed = records::ZeroFill(typed, 5);
  return typed;
}

// The options of one report, or nothing to start the dialogue again.
std::optional<Options> askOptions(frame::ProgramContext& ctx, const Setup& setup) {
  frame::ShowMessage(ctx, {.title = true});
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Return to Menu", .row = 24, .column = 1});
  Options o;
  o.single_fund = ctx.SingleFund;
  if (o.single_fund) {
    for (;;) {
      const std::string a = ask(ctx, "Print Combined or Separated Voucher Report? (C/S)", 8, 1);
      // Esc ends the program only at this first question, in either form; at the later ones it
      // returns nothing and the dialogue starts again.
      if (a == kEsc) frame::EndProgram();
      // A capital V turns on the extra fields and asks again, so C or S is still needed. A
      // lowercase v falls through to the restart below, and the fresh Options there forgets an
      // earlier V.
      if (a == "V") {
        o.extra_fields = true;
        continue;
      }
      if (a == "C" || a == "c") break;
      if (a == "S" || a == "s") {
        o.separated = true;
        break;
      }
      return std::nullopt;
    }
  } else {
    const std::string a = ask(ctx, "Enter Cash Account No. (1-4): ", 8, 1);
    if (a == kEsc) frame::EndProgram();
    const double n = records::numericValue(a);
    std::string caption = "ALL";
    // The bounds are tested before the cast, so only a value from 1 to 4 is converted, and a
    // fraction is refused. Any other answer but Esc leaves cash_account at 0, which stands for all
    // accounts.
    if (n >= 1 && n <= 4 && n == static_cast<int>(n)) {
      o.cash_account = static_cast<char>('0' + static_cast<int>(n));
      caption = frame::TrimRight(setup.accounts.CashAccountTitle[static_cast<size_t>(n)]);
      frame::ShowMessage(ctx, {.text = setup.accounts.CashAccountTitle[static_cast<size_t>(n)], .row = 8,
                               .column = 55, .bright = true});
    } else {
      frame::ShowMessage(ctx, {.text = caption, .row = 8, .column = 55, .bright = true});
    }
    o.cash_heading = "For Cash Account: " + caption;
  }
  frame::ShowMessage(ctx, {.text = "Press <ESC> to Re-Enter Selections", .row = 24, .column = 1});
  const std::string date_prompt = "Enter Report Ending Date. (MMDDYY)";
  for (;;) {
    const std::string a = ask(ctx, date_prompt, 10, 6);
    const frame::DateAnswer d =
        frame::AskDate(ctx, a, 10, 15, static_cast<int>(date_prompt.size()), frame::BareEnter::NoLimit);
    if (d.invalid) continue;
    if (d.answer == kEsc) return std::nullopt;
    o.ending = frame::shownToStored(d.answer);
    // Only the shown form turns into "ALL"; o.ending keeps the stored date that vouchers are
    // compared with as text.
    o.ending_shown = d.answer == "99/99/99" ? "ALL" : d.answer;
    break;
  }
  // Rows by which the last two questions move down to clear the range prompts: 0 in vendor order
  // (rows 14 and 16), 2 when only the beginning number was asked (16 and 18), 4 when the ending
  // was asked too (18 and 20).
  int offset = 0;
  for (;;) {
    const std::string a = ask(ctx, "List Vouchers in VENDOR order? (Y/N)", 12, 1);
    if (a == kEsc) return std::nullopt;
    if (a == "Y" || a == "y") o.vendor_order = true;
    if (a == "Y" || a == "y" || a == "N" || a == "n") break;
  }
  if (!o.vendor_order) {
    offset = 2;
    const std::string begin = ask(ctx, "Enter Beginning VOUCHER No.: ", 14, 5);
    // Esc has to be tested before leftEmpty, which would accept it as a character below 32 and
    // take it for ALL.
    if (begin == kEsc) return std::nullopt;
    // An empty beginning keeps both defaults, 000000 to 999999, and the ending is not asked.
    if (leftEmpty(begin)) {
      frame::ShowMessage(ctx, {.text = "ALL", .row = 14, .column = 46});
    } else {
      const std::string start = rangeVoucherNo(begin);
      frame::ShowMessage(ctx, {.text = start, .row = 14, .column = 46});
      // The range is kept in six characters, so a zero follows the five typed places: "12" ends up
      // as "000120".
      o.range_start = start + "0";
      offset = 4;
      const std::string end = ask(ctx, "Enter Ending VOUCHER No.:    ", 16, 5);
      if (end == kEsc) return std::nullopt;
      if (leftEmpty(end)) {
        frame::ShowMessage(ctx, {.text = "ALL", .row = 16, .column = 46});
      } else {
        const std::string last = rangeVoucherNo(end);
        frame::ShowMessage(ctx, {.text = last, .row = 16, .column = 46});
        o.range_end = last + "0";
      }
    }
  }
  const auto detail = askYesNo(ctx, "Print Distribution Detail? (Y/N)", 14 + offset);
  // This tests for Esc, not for N: an answer of N is a present value that holds false.
  if (!detail) return std::nullopt;
  o.detail = *detail;
  const auto open_only = askYesNo(ctx, "Print Only OPEN Vouchers? (Y/N)", 16 + offset);
  if (!open_only) return std::nullopt;
  o.open_only = *open_only;
  return o;
}

}  // namespace

void runVoucherReport(frame::ProgramContext& ctx) {
  if (ctx.SingleFund) ctx.ScreenTitle = kSingleFundTitle;
  if (ctx.SingleFund) {
    frame::OpenRecordFile(ctx, kVoucherFile, "SFINV");
    frame::OpenRecordFile(ctx, kDistributionFile, "SFDISTR");
    frame::OpenRecordFile(ctx, kCompanyListFile, "LORNFILE");
  } else {
    frame::OpenRecordFile(ctx, kVoucherFile, "INVOICE");
    frame::OpenRecordFile(ctx, kDistributionFile, "APDISTR");
    frame::OpenRecordFile(ctx, kDescriptionFile, "INVDESC");
  }
  frame::OpenRecordFile(ctx, kVendorFile, "VENDOR");
  frame::OpenRecordFile(ctx, kChartFile, "CHART");
  Setup setup;
  setup.company = frame::LoadCompanyHeadings(ctx, 133);
  setup.accounts = frame::LoadCashAccountTitles(ctx);
  setup.title = ctx.SingleFund ? "Single Fund Voucher Report" : "Accounts Payable Voucher Report";
  for (;;) {
    const auto options = askOptions(ctx, setup);
    if (!options) continue;
    // Any outcome but Finished leads back to the first question with none of the earlier answers
    // kept.
    const frame::ReportOutcome outcome =
        frame::RunReport(ctx, 'W', [&] { printCombinedReport(ctx, setup, *options); });
    if (outcome == frame::ReportOutcome::Finished) return;
  }
}

}  // namespace vouchrpt
