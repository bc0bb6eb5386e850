#include "frame/report/report_run.h"

#include "frame/report/channel.h"
#include "frame/report/page_machine.h"

namespace frame {

ReportOutcome RunReport(ProgramContext& ctx, char paper_type, const std::function<void()>& body,
                        int form_lines) {
  ctx.report.PaperType = paper_type;
  ctx.report.FormLines = form_lines;
  ChooseDestination(ctx);
  try {
    body();
  } catch (const ReportAbandoned&) {
    EndReport(ctx);
    return ReportOutcome::Abandoned;
  }
  // A body left any other way (the program's end, a fatal screen) is closed by
  // program end.
  EndReport(ctx);
  return ReportOutcome::Finished;
}

}  // namespace frame
