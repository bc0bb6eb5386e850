#include "apmenu/glpost_parameters.h"

#include <string>
#include <string_view>

#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"

namespace apmenu {

namespace {

constexpr int kColumn = 15, kProblemRow = 20;

const std::string kEsc(1, static_cast<char>(frame::key::kEsc));
const std::string kEnter(1, static_cast<char>(frame::key::kEnter));

// Why an answer was not taken, below the prompts until the next answer is taken.
void showProblem(frame::ProgramContext& ctx, const std::string& text) {
  frame::WriteScreenText(ctx.screen(), std::string(80, ' '), kProblemRow, 1, console::kNormal);
  frame::WriteScreenText(ctx.screen(), text, kProblemRow, kColumn, console::kBright);
}

// One answer of one character, asked until it is one of `allowed`: each value is
// checked at its own prompt, in the operator's words, and nothing answered before
// it is lost. A bare Enter gives the default (the settings' value, which the
// settings checked), shown in the field so the operator sees what the run will take.
std::optional<std::string> askChoice(frame::ProgramContext& ctx, const std::string& prompt, int row,
                                     const std::string& fallback, std::string_view allowed, const std::string& problem) {
  for (;;) {
    const std::string a =
        frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = kColumn, .input_length = 1});
    if (a == kEsc) return std::nullopt;
    const bool taken = a == kEnter || (a.size() == 1 && allowed.find(a[0]) != std::string_view::npos);
    if (!taken) {
      showProblem(ctx, problem);
      continue;
    }
    showProblem(ctx, "");
    if (a != kEnter) return a;
    frame::WriteScreenText(ctx.screen(), fallback, row, kColumn + static_cast<int>(prompt.size()) + 2,
                           console::kNormal);
    return fallback;
  }
}

}  // namespace

std::optional<GlpostAnswers> askGlpostParameters(frame::ProgramContext& ctx) {
  const settings::GlpostRun defaults =
      ctx.settings.glpost.value_or(settings::GlpostRun{.posting_date = frame::shownToStored(ctx.WorkingDate)});
  frame::ShowTitle(ctx);
  frame::ShowMessage(ctx, {.text = "Post to General Ledger: Run Parameters", .row = 5, .column = kColumn, .bright = true});
  frame::ShowMessage(ctx, {.text = "<ENTER> takes the value of the settings, <ESC> returns to the menu", .row = 23,
                           .column = 7});
  GlpostAnswers a;

  const auto cash = askChoice(ctx, "Cash Account (0 = All, 1-4):", 8, std::to_string(defaults.cash_account), "01234",
                              "Cash account must be 0 (all accounts) to 4");
  if (!cash) return std::nullopt;
  a.cash_account = *cash;

  const std::string date_prompt = "Posting Date (MMDDYY):";
  for (;;) {
    const std::string typed = frame::ShowMessage(ctx, {.text = date_prompt, .row = 10, .column = kColumn, .input_length = 6});
    if (typed == kEsc) return std::nullopt;
    const frame::DateAnswer date = frame::AskDate(ctx, typed, 10, kColumn, static_cast<int>(date_prompt.size()),
                                                  frame::BareEnter::DefaultDate, frame::storedToShown(defaults.posting_date));
    if (date.invalid) continue;
    a.posting_date = frame::shownToStored(date.answer);
    break;
  }

  const auto all = askChoice(ctx, "Post All Dates, no cut-off? (Y/N)", 12, defaults.all_dates ? "Y" : "N", "YyNn",
                             "Please answer Y or N");
  if (!all) return std::nullopt;
  a.all_dates = *all == "Y" || *all == "y";

  const auto expense = askChoice(ctx, "Expense Entries (0 = Summary, 1 = Detail):", 14,
                                 std::to_string(defaults.expense_mode), "01",
                                 "Expense entries must be 0 (summary) or 1 (detail)");
  if (!expense) return std::nullopt;
  a.expense_mode = *expense;
  const auto payment = askChoice(ctx, "Payment Entries (0 = Summary, 1 = Per Voucher):", 16,
                                 std::to_string(defaults.payment_mode), "01",
                                 "Payment entries must be 0 (summary) or 1 (per voucher)");
  if (!payment) return std::nullopt;
  a.payment_mode = *payment;
  return a;
}

}  // namespace apmenu
