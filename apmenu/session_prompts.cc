/*
 * Asks one question on the prompt row and returns nothing when the operator gives up. A date is
 * asked until it is valid, while a company code is only tidied here and left for the caller to
 * check.
 */
#include "apmenu/session_prompts.h"

#include <algorithm>
#include <cctype>

#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"

namespace apmenu {

namespace {

constexpr int kColumn = 22;

// A key that ends the input by itself arrives as a one-character answer holding its code.
bool isKey(const std::string& answer, uint8_t k) { return answer == std::string(1, static_cast<char>(k)); }

// The row under the prompt takes a refused date's message in place of the menu's
// help line, which the menu draws again when it shows.
void clearHelpLine(frame::ProgramContext& ctx) {
  frame::WriteScreenText(ctx.screen(), std::string(80, ' '), kPromptRow + 1, 1, console::kNormal);
}

}  // namespace

std::optional<std::string> askWorkingDate(frame::ProgramContext& ctx) {
  const std::string prompt = "Working Date (MMDDYY):";
  // Cleared once, before the loop, so a refused date's message stays visible while the question is
  // asked again.
  clearHelpLine(ctx);
  for (;;) {
    const std::string typed =
        frame::ShowMessage(ctx, {.text = prompt, .row = kPromptRow, .column = kColumn, .input_length = 6});
    if (isKey(typed, frame::key::kEsc)) return std::nullopt;
    const frame::DateAnswer date = frame::AskDate(ctx, typed, kPromptRow, kColumn, static_cast<int>(prompt.size()),
                                                  frame::BareEnter::DefaultDate, ctx.WorkingDate);
    if (!date.invalid) return date.answer;
  }
}

std::optional<std::string> askCompanyCode(frame::ProgramContext& ctx) {
  clearHelpLine(ctx);
  std::string code =
      frame::ShowMessage(ctx, {.text = "Company Code:", .row = kPromptRow, .column = kColumn, .input_length = 6});
  // Tested before the tidying below, which turns "acme  " into "ACME". An answer of blanks becomes
  // an empty code, not a missing one.
  if (isKey(code, frame::key::kEsc) || isKey(code, frame::key::kEnter)) return std::nullopt;
  while (!code.empty() && code.back() == ' ') code.pop_back();
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
  return code;
}

}  // namespace apmenu
