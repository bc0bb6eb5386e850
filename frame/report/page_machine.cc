/*
 * Frames a report's pages by counting line ends, not by tracking a position: the count is `base_`
 * plus what the channel's `line_ends` gained since `mark_`. `makeRoom` and `keepOnScreen` must
 * come before the lines they guard, and both break through `newPage`. A typed Esc leaves there as
 * an exception.
 */
#include "frame/report/page_machine.h"

#include "frame/keyboard.h"
#include "frame/report/channel.h"
#include "frame/screen_text.h"

namespace frame {

void AbandonIfEscTyped(ProgramContext& ctx) {
  while (auto k = LookForKey(ctx)) {
    if (*k == key::kEsc) {
      ctx.report.Aborted = true;
      throw ReportAbandoned{};
    }
  }
}

void PageMachine::newPage() {
  // Comes first, so an abandoned report gets neither the page break nor another heading.
  checkForEsc();
  auto& screen = ctx_.console.screen();
  if (first_page_of_section_) {
    first_page_of_section_ = false;
    if (onScreen()) screen.clear();
  } else if (onScreen()) {
    ctx_.console.pause(ctx_.report.ScreenPauseCount / 2);
    screen.clear();
  } else {
    PrintFormFeed(ctx_.report);
  }
  std::string status = kStatusLine;
  status.resize(80, ' ');
  WriteScreenText(ctx_.screen(), status, 25, 1, console::kReverse);
  if (onScreen()) Locate(ctx_.screen(), 1, 1);
  ++page_;
  base_ = 0;
  // Taken before the heading runs, so the heading's own lines count towards the page.
  mark_ = ctx_.report.line_ends;
  heading_(*this);
}

void PageMachine::makeRoom(int needed) {
  if (breaks_(lineCount(), needed, ctx_.report.LinesPerPage)) newPage();
}

void PageMachine::keepOnScreen(int printed) {
  if (!onScreen()) return;
  // A line ended on the last scrolling row moves the whole screen up one row.
  const bool would_scroll = ctx_.console.screen().cursorRow() + printed > console::kScrollRows;
  if (would_scroll || breaks_(lineCount(), printed, ctx_.report.LinesPerPage)) newPage();
}

void PageMachine::countHeadingAs(int lines) {
  // Call after the heading's lines are printed: counted as 5, it leaves 55 of 60.
  base_ = lines;
  mark_ = ctx_.report.line_ends;
}

void PageMachine::endSection() {
  if (onScreen()) waitAtEndOfScreen();
  else PrintFormFeed(ctx_.report);
}

void PageMachine::waitAtEndOfScreen() {
  if (!onScreen()) return;
  WriteScreenText(ctx_.screen(), std::string(80, ' '), 25, 1, console::kNormal);
  WriteScreenText(ctx_.screen(), "Press <ENTER> to continue.", 25, 28, console::kNormal);
  while (ReadKey(ctx_) != key::kEnter) {
  }
}

}  // namespace frame
