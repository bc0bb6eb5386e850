/*
 * Prints the shared wide page heading line by line on the report channel, then tells the page
 * machine how many lines to count for it.
 */
#include "frame/report/wide_heading.h"

#include "frame/report/channel.h"
#include "frame/report/print_using.h"

namespace frame {

namespace {

void printTitled(ReportChannel& out, const std::string& text) {
  // A 21-character title starts at column (133 - 21) / 2 = 56.
  PrintFromColumn(out, (133 - static_cast<int>(text.size())) / 2, text);
  PrintLine(out);
}

}  // namespace

std::string WideRule() { return std::string(kWideRuleLength, '-'); }

void PrintWideHeading(PageMachine& pages, const WideHeading& h, int counted_as) {
  ProgramContext& ctx = pages.context();
  ReportChannel& out = ctx.report;
  PrintLine(out, WideRule());
  printTitled(out, h.title);
  if (!h.second_line.empty()) printTitled(out, h.second_line);
  if (!pages.onScreen() && h.company != nullptr) {
    PrintLine(out, h.company->HeadingName);
    PrintLine(out, h.company->HeadingStreet);
    PrintLine(out, h.company->HeadingCityLine);
  }
  PrintText(out, "Report Date: " + ctx.WorkingDate);
  PrintFromColumn(out, 56, h.period);
  PrintFromColumn(out, 124, "Page" + printNumber(pages.page()));
  PrintLine(out);
  PrintLine(out, WideRule());
  // At most eight lines are printed above, fewer on screen, yet the page machine is given the
  // caller's figure.
  pages.countHeadingAs(counted_as);
}

}  // namespace frame
