#include "apmenu/glpost_parameters.h"

#include <string>

#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"

namespace apmenu {

namespace {

constexpr int kColumn = 15;

const std::string kEsc(1, static_cast<char>(frame::key::kEsc));
const std::string kEnter(1, static_cast<char>(frame::key::kEnter));

// One answer of one character; a bare Enter gives the default, shown in the field
// so the operator sees what the run will take.
std::string askOne(frame::ProgramContext& ctx, const std::string& prompt, int row, const std::string& fallback) {
  const std::string a = frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = kColumn, .input_length = 1});
  if (a != kEnter) return a;
  frame::WriteScreenText(ctx.screen(), fallback, row, kColumn + static_cast<int>(prompt.size()) + 2, console::kNormal);
  return fallback;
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

  a.cash_account = askOne(ctx, "Cash Account (0 = All, 1-4):", 8, std::to_string(defaults.cash_account));
  if (a.cash_account == kEsc) return std::nullopt;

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

  for (;;) {
    const std::string all = askOne(ctx, "Post All Dates, no cut-off? (Y/N)", 12, defaults.all_dates ? "Y" : "N");
    if (all == kEsc) return std::nullopt;
    if (all == "Y" || all == "y" || all == "N" || all == "n") {
      a.all_dates = all == "Y" || all == "y";
      break;
    }
  }

  a.expense_mode = askOne(ctx, "Expense Entries (0 = Summary, 1 = Detail):", 14,
                          std::to_string(defaults.expense_mode));
  if (a.expense_mode == kEsc) return std::nullopt;
  a.payment_mode = askOne(ctx, "Payment Entries (0 = Summary, 1 = Per Voucher):", 16,
                          std::to_string(defaults.payment_mode));
  if (a.payment_mode == kEsc) return std::nullopt;
  return a;
}

}  // namespace apmenu
