#pragma once
// The report channel: choosing the destination, printing lines with CR LF and "from
// column n", form feeds, and closing the channel with the abort line when the
// operator quit. Printer and disk failures go through the error trap, which offers
// to print the failing line again.

#include <string>
#include <string_view>

#include "frame/context.h"

namespace frame {

// Runs the destination dialogue and opens the channel; Esc ends the program.
void ChooseDestination(ProgramContext& ctx);
void EndReport(ProgramContext& ctx);

// Text at the print position, without a line end.
void PrintText(ReportChannel& channel, std::string_view text);
// Text and a line end.
void PrintLine(ReportChannel& channel, std::string_view text = "");
// Moves to column n first: on the next line when the print position is already
// right of it.
void PrintFromColumn(ReportChannel& channel, int column, std::string_view text);
void PrintFormFeed(ReportChannel& channel);

inline constexpr int kChannelWidth = 255;

}  // namespace frame
