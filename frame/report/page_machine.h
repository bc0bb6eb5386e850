#pragma once
// The page frame every report shares: at each new page a look for a waiting Esc
// (which abandons the report), the page break (a screen pause and clear, or a form
// feed), the status line on row 25, the page number and the report's heading. The
// machine counts the lines the report prints on the channel; before each part of a
// page the report says how many lines it needs, and the report's own page-break test
// decides against `LinesPerPage` (60 on printers and disk files, 22 on the screen)
// whether a new page comes first.

#include <functional>

#include "frame/context.h"

namespace frame {

// Thrown when the operator abandons a report with Esc; the report is then closed
// with its abort line and the program goes back to its own dialogue.
struct ReportAbandoned {};

// Throws ReportAbandoned when Esc was typed ahead; other waiting keys are dropped.
// For a report whose pages the page machine does not frame, at the start of each.
void AbandonIfEscTyped(ProgramContext& ctx);

// Whether `needed` more lines after `line_count` call for a new page first.
using PageBreakTest = bool (*)(int line_count, int needed, int lines_per_page);
// "line count + needed exceeds the page length", the test most reports use.
inline bool countPlusNeededExceeds(int line_count, int needed, int lines_per_page) {
  return line_count + needed > lines_per_page;
}

class PageMachine {
 public:
  using Heading = std::function<void(PageMachine&)>;
  PageMachine(ProgramContext& ctx, Heading heading, PageBreakTest breaks = countPlusNeededExceeds)
      : ctx_(ctx), heading_(std::move(heading)), breaks_(breaks) {}

  // A new section starts without a page break before its first page (the section
  // before it ended with one); the page number runs on.
  void startSection() { first_page_of_section_ = true; }
  // For reports whose every section counts its pages from 1.
  void restartPageNumbers() { page_ = 0; }
  // Throws ReportAbandoned when Esc was typed ahead; other waiting keys are dropped.
  void checkForEsc() { AbandonIfEscTyped(ctx_); }
  void newPage();
  // A new page first when the page-break test says `needed` lines do not fit.
  void makeRoom(int needed);
  // On the screen only, a new page first when a block's `printed` lines do not fit
  // the page or would reach past row 24 from the cursor: there the screen would
  // scroll the page's heading away. Paper and disk files keep the room their layout
  // asks with makeRoom, the rest of a block falling in the margin.
  void keepOnScreen(int printed);
  // The end of a section: on the screen "Press <ENTER> to continue." on row 25 and a
  // wait for Enter, elsewhere a form feed.
  void endSection();
  // On the screen: "Press <ENTER> to continue." on row 25 and a wait for Enter.
  void waitAtEndOfScreen();

  // The lines printed on this page so far.
  int lineCount() const { return base_ + static_cast<int>(ctx_.report.line_ends - mark_); }
  // For a heading whose layout counts it as another number of lines than it prints.
  void countHeadingAs(int lines);
  int page() const { return page_; }
  bool onScreen() const { return ctx_.report.OutputKind == 2; }
  ProgramContext& context() { return ctx_; }

 private:
  ProgramContext& ctx_;
  Heading heading_;
  PageBreakTest breaks_;
  bool first_page_of_section_ = true;
  int page_ = 0;
  int base_ = 0;
  long mark_ = 0;
};

inline constexpr const char* kStatusLine =
    "  Press <ESC> to quit.    <CTRL NUM LOCK> to pause.     <ANY KEY> to continue.";

}  // namespace frame
