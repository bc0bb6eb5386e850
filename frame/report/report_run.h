#pragma once
// One report from its destination to its end: the destination dialogue (where Esc
// ends the program), the report's body on the open channel, and the end of the
// report, which closes the channel. An Esc typed ahead while the body prints
// abandons the report: the channel closes with the abort line on printers and disk
// files, and the program goes back to its own dialogue.

#include <functional>

#include "frame/context.h"

namespace frame {

enum class ReportOutcome { Finished, Abandoned };

// `paper_type` is the suggestion of the dialogue: 'W' wide, 'S' special, anything
// else letter size. `form_lines` is the length of the form a report prints on
// continuous forms (a check run), each form a page; 0 for pages ended by form feeds.
ReportOutcome RunReport(ProgramContext& ctx, char paper_type, const std::function<void()>& body,
                        int form_lines = 0);

}  // namespace frame
