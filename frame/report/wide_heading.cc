#include "frame/report/wide_heading.h"

#include "frame/report/channel.h"
#include "frame/report/print_using.h"

namespace frame {

namespace {

void printTitled(ProgramContext& ctx, const std::string& text) {
  PrintFromColumn(ctx, (133 - static_cast<int>(text.size())) / 2, text);
  PrintLine(ctx);
}

}  // namespace

std::string WideRule() { return std::string(kWideRuleLength, '-'); }

void PrintWideHeading(PageMachine& pages, const WideHeading& h, int counted_as) {
  ProgramContext& ctx = pages.context();
  PrintLine(ctx, WideRule());
  printTitled(ctx, h.title);
  if (!h.second_line.empty()) printTitled(ctx, h.second_line);
  if (!pages.onScreen() && h.company != nullptr) {
    PrintLine(ctx, h.company->HeadingName);
    PrintLine(ctx, h.company->HeadingStreet);
    PrintLine(ctx, h.company->HeadingCityLine);
  }
  PrintText(ctx, "Report Date: " + ctx.WorkingDate);
  PrintFromColumn(ctx, 56, h.period);
  PrintFromColumn(ctx, 124, "Page" + printNumber(pages.page()));
  PrintLine(ctx);
  PrintLine(ctx, WideRule());
  pages.countHeadingAs(counted_as);
}

}  // namespace frame
