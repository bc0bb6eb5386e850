/*
 * Shows the menu, reads one key at a time and acts on the highlighted entry at Enter. What the
 * operator changes for the session lives as settings text in an environment variable. A new date
 * or company is checked against the settings reader, exported, and picked up by the menu's own
 * restart, so the running loop never works on changed values. An entry that starts a program gets
 * the same text for its run, and how that run ended becomes the status line of the next drawing.
 */
#include "apmenu/menu.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "apmenu/child_program.h"
#include "apmenu/company_check.h"
#include "apmenu/entries.h"
#include "apmenu/glpost_parameters.h"
#include "apmenu/menu_settings.h"
#include "apmenu/session_prompts.h"
#include "console/screen.h"
#include "frame/keyboard.h"
#include "frame/loaders.h"
#include "frame/message.h"
#include "frame/program_folder.h"

namespace apmenu {

namespace {

// Entry i is drawn on row 6 + i, so sixteen entries fill rows 6 to 21; one more would land on
// kPromptRow (22), where the date and company are asked.
constexpr int kFirstRow = 6, kColumn = 22, kWidth = 36;
constexpr uint8_t kDimmed = console::attribute(8, 0);

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Cuts as well as pads: a status longer than 80 characters loses its end, and a shorter one blanks
// what stood on the row before.
std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// The error_code form makes a missing file or an unreachable folder count as not built instead of
// throwing out of the drawing.
bool isBuilt(const Entry& e, const std::filesystem::path& folder) {
  if (e.action != Action::Start) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / e.program, ec);
}

void drawMenu(frame::ProgramContext& ctx, const std::string& company_name, int chosen,
              const std::filesystem::path& folder, const std::string& status) {
  frame::ShowTitle(ctx);
  auto& screen = ctx.screen();
  screen.write(3, 1, padded("Company: " + ctx.CurrentCompany + "  " + company_name, 80), console::kNormal);
  const auto& entries = menuEntries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const Entry& e = entries[static_cast<size_t>(i)];
    std::string number = std::to_string(i + 1);
    if (number.size() < 2) number = " " + number;
    const std::string line = padded(" " + number + "  " + e.label, kWidth);
    uint8_t attr = isBuilt(e, folder) ? console::kNormal : kDimmed;
    // The highlight replaces the dimming, so a highlighted entry that is not built looks like any
    // other; Enter on it gives the status message.
    if (i == chosen) attr = console::kReverse;
    screen.write(kFirstRow + i, kColumn, line, attr);
  }
  screen.write(23, 11, "Type a number or use the arrows, <ENTER> starts, <ESC> leaves", console::kNormal);
  screen.write(25, 1, padded(status, 80), console::kNormal);
}

// The values every program started from the menu gets: the session's, and for one
// run the MASTERS screen of the entry.
std::map<std::string, std::string> runValues(const MenuSettings& session, const Entry& e) {
  std::map<std::string, std::string> values;
  if (!session.text().empty()) values[settings::kMenuSettingsVariable] = session.text();
  if (e.masters_screen) values["AP_MASTERS_SCREEN"] = std::to_string(*e.masters_screen);
  return values;
}

// The entry highlighted when the menu starts again in its own place.
constexpr const char* kChosenEntryVariable = "AP_MENU_ENTRY";

// The menu starts itself again on the session's new values, so its own start-up
// (working date, company, the company's name) and every program after use them. The
// highlight stays on the entry that was chosen, so the next Enter does not start
// another program than the operator looks at.
void restartOn(frame::ProgramContext& ctx, const MenuSettings& session, int chosen) {
  // The environment carries both values over the restart: MenuSettings::fromEnvironment and
  // chosenAtStart read them there.
  session.exportToEnvironment();
  setenv(kChosenEntryVariable, std::to_string(chosen).c_str(), 1);
  ctx.NextProgram = "APMENU";
}

// An unset variable, text that is no number and a number outside 0 to count - 1 all give the first
// entry, so the result can index the entries.
int chosenAtStart(int count) {
  const char* text = std::getenv(kChosenEntryVariable);
  if (!text) return 0;
  // Copied before unsetenv, after which the pointer from getenv may no longer be valid.
  const std::string chosen = text;
  unsetenv(kChosenEntryVariable);  // the programs started from here have no use for it
  try {
    const int n = std::stoi(chosen);
    return n >= 0 && n < count ? n : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

void runMenu(frame::ProgramContext& ctx) {
  const std::string company_name = trimmed(frame::LoadCompanyHeadings(ctx, 0).HeadingName);
  const MenuSettings session = MenuSettings::fromEnvironment();
  const auto folder = frame::ProgramFolder();
  const auto& entries = menuEntries();
  const int count = static_cast<int>(entries.size());
  int chosen = chosenAtStart(count);
  std::optional<int> previous_digit;
  std::string status;
  for (;;) {
    drawMenu(ctx, company_name, chosen, folder, status);
    const uint8_t k = frame::ReadKey(ctx);
    const bool digit = k >= '0' && k <= '9';
    if (digit) {
      // With fourteen entries, "1" moves the highlight to entry 1 and a following "4" to entry 14.
      // A digit that gives no entry leaves the highlight alone but still counts as the previous
      // digit.
      if (auto e = entryForDigit(k - '0', previous_digit, count)) chosen = *e;
      previous_digit = k - '0';
      continue;
    }
    // Any other key ends a number: "1", Down, "4" chooses entry 4, not 14.
    previous_digit.reset();
    if (k == frame::key::kEsc) return;
    // Adding count first keeps the left side of % from going negative: from 0 with fourteen
    // entries, 13 % 14 wraps to the last.
    if (k == frame::key::kUp) chosen = (chosen + count - 1) % count;
    if (k == frame::key::kDown) chosen = (chosen + 1) % count;
    if (k != frame::key::kEnter) continue;
    const Entry& e = entries[static_cast<size_t>(chosen)];
    // The last message goes as soon as the operator acts on an entry.
    if (!status.empty()) {
      status.clear();
      drawMenu(ctx, company_name, chosen, folder, status);
    }
    switch (e.action) {
      case Action::Leave:
        return;
      case Action::ChangeDate: {
        const auto date = askWorkingDate(ctx);
        // Here continue goes on with the key loop, not the switch, and the menu is drawn again
        // over the question.
        if (!date) continue;
        const MenuSettings changed = session.withDate(*date);
        // Checked before the restart, because the next start-up reads this text as its settings.
        if (auto why = settingsRefusal(changed.text())) {
          status = "Date not changed: " + *why;
          continue;
        }
        return restartOn(ctx, changed, chosen);
      }
      case Action::ChangeCompany: {
        const auto code = askCompanyCode(ctx);
        if (!code) continue;
        const MenuSettings changed = session.withCompany(*code);
        if (auto why = settingsRefusal(changed.text())) {
          status = "Company not changed: " + *why;
          continue;
        }
        // Asked only about a code whose form the settings reader has already accepted.
        if (auto why = companyRefusal(ctx, *code)) {
          status = *why;
          continue;
        }
        return restartOn(ctx, changed, chosen);
      }
      case Action::Start:
        break;
    }
    // Looked up again at Enter, so a program that appeared or vanished since the drawing is
    // treated as it is now.
    if (!isBuilt(e, folder)) {
      status = e.program + " is not built yet";
      continue;
    }
    auto values = runValues(session, e);
    if (e.program == "GLPOST") {
      const auto answers = askGlpostParameters(ctx);
      if (!answers) continue;
      const std::string with_run = session.textWithGlpost(*answers);
      if (auto why = settingsRefusal(with_run)) {
        status = "GLPOST not started: " + *why;
        continue;
      }
      // Replaces the session text for this run only; session itself stays without the answers, so
      // they do not carry over to the next program.
      values[settings::kMenuSettingsVariable] = with_run;
    }
    const ChildRun run = runChildProgram(ctx, folder / e.program, values);
    // A failed exit status takes precedence over a status line the program left.
    if (run.exit_status != 0) status = e.program + " ended with exit status " + std::to_string(run.exit_status);
    else status = run.status_line.value_or("");
  }
}

}  // namespace apmenu
