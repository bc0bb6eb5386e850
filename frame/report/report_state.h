#pragma once
// The one report channel of a program and its page settings.

#include <memory>
#include <string>

#include "frame/report/sinks.h"

namespace frame {

struct ReportState {
  char PaperType = ' ';       // 'W' wide, 'S' special, else letter size
  int Destination = 1;        // 1..3 logical printers, 4 screen, 5 disk file
  int OutputKind = 0;         // 0 none, 1 printer or serial port, 2 screen, 3 disk file
  int LinesPerPage = 60;       // the line count at which reports start a new page
  int PageLength = 66;         // the physical page, to which a report may fill a disk file's last page
  bool CaptureActive = false;
  int ScreenPauseCount = 5000;
  bool Aborted = false;       // the operator quit the report with Esc
  std::unique_ptr<OutputSink> sink;
  int column = 1;             // print position of the channel, from 1
  std::string line;           // the line being printed, sent whole at its end
  long line_ends = 0;         // lines ended on the channel so far, which the page machine counts
};

}  // namespace frame
