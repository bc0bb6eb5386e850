#include "apmenu/menu.h"

#include <filesystem>

#include "apmenu/child_program.h"
#include "apmenu/entries.h"
#include "console/screen.h"
#include "frame/keyboard.h"
#include "frame/loaders.h"
#include "frame/message.h"

namespace apmenu {

namespace {

constexpr int kFirstRow = 6, kColumn = 22, kWidth = 36;
constexpr uint8_t kDimmed = console::attribute(8, 0);

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

bool isBuilt(const Entry& e, const std::filesystem::path& folder) {
  if (e.program.empty()) return true;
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
    if (i == chosen) attr = console::kReverse;
    screen.write(kFirstRow + i, kColumn, line, attr);
  }
  screen.write(23, 1, padded("", 80), console::kNormal);
  screen.write(23, 11, "Type a number or use the arrows, <ENTER> starts, <ESC> leaves", console::kNormal);
  screen.write(25, 1, padded(status, 80), console::kNormal);
}

}  // namespace

void runMenu(frame::ProgramContext& ctx) {
  const std::string company_name = trimmed(frame::LoadCompanyHeadings(ctx, 0).HeadingName);
  const auto folder = programFolder();
  const auto& entries = menuEntries();
  const int count = static_cast<int>(entries.size());
  int chosen = 0;
  std::optional<int> previous_digit;
  std::string status;
  for (;;) {
    drawMenu(ctx, company_name, chosen, folder, status);
    const uint8_t k = frame::ReadKey(ctx);
    const bool digit = k >= '0' && k <= '9';
    if (digit) {
      if (auto e = entryForDigit(k - '0', previous_digit, count)) chosen = *e;
      previous_digit = k - '0';
      continue;
    }
    previous_digit.reset();
    if (k == frame::key::kEsc) return;
    if (k == frame::key::kUp) chosen = (chosen + count - 1) % count;
    if (k == frame::key::kDown) chosen = (chosen + 1) % count;
    if (k != frame::key::kEnter) continue;
    const Entry& e = entries[static_cast<size_t>(chosen)];
    if (e.program.empty()) return;
    if (!isBuilt(e, folder)) {
      status = e.program + " is not built yet";
      continue;
    }
    const int code = runChildProgram(ctx, folder / e.program, e.masters_screen);
    status = code == 0 ? "" : e.program + " ended with exit status " + std::to_string(code);
  }
}

}  // namespace apmenu
