#pragma once
// The page frame every report shares: at each new page a look for a waiting Esc
// (which abandons the report), the page break (a screen pause and clear, or a form
// feed), the status line on row 25, the page number and the program's heading.
// Programs give only their headings, lines and totals, and count their lines
// against the page length as their layouts say.

#include <functional>

#include "frame/context.h"

namespace frame {

// Thrown when the operator abandons a report with Esc; the report is then closed
// with its abort line and the program goes back to its own dialogue.
struct ReportAbandoned {};

class PageMachine {
 public:
  using Heading = std::function<void(PageMachine&)>;
  PageMachine(ProgramContext& ctx, Heading heading) : ctx_(ctx), heading_(std::move(heading)) {}

  // A new section starts without a page break before its first page (the section
  // before it ended with one); the page number runs on.
  void startSection() { first_page_of_section_ = true; }
  // Throws ReportAbandoned when Esc was typed ahead; other waiting keys are dropped.
  void checkForEsc();
  void newPage();
  // Line count + n would pass the page length.
  bool wouldOverflow(int n) const { return lines + n > ctx_.report.PageLength; }
  // On the screen: "Press <ENTER> to continue." on row 25 and a wait for Enter.
  void waitAtEndOfScreen();
  bool onScreen() const { return ctx_.report.OutputKind == 2; }

  int page = 0;
  int lines = 0;
  ProgramContext& context() { return ctx_; }

 private:
  ProgramContext& ctx_;
  Heading heading_;
  bool first_page_of_section_ = true;
};

inline constexpr const char* kStatusLine =
    "  Press <ESC> to quit.    <CTRL NUM LOCK> to pause.     <ANY KEY> to continue.";

}  // namespace frame
