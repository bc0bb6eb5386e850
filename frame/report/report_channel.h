#pragma once
// The one report channel of a program: its page settings, the line being printed
// and where its bytes go. The print functions (frame/report/channel.h) take the
// channel alone; a failing printer or disk reaches the error trap through `guard`.

#include <functional>
#include <memory>
#include <string>

#include "frame/report/sinks.h"

namespace frame {

// Runs one output of the channel; the program's error trap offers to run it again
// when a printer (`printer_channel`) or the disk fails.
using OutputGuard = std::function<void(bool printer_channel, const std::function<void()>& output)>;

struct ReportChannel {
  char PaperType = ' ';       // 'W' wide, 'S' special, else letter size
  int Destination = 1;        // 1..3 logical printers, 4 screen, 5 disk file
  int OutputKind = 0;         // 0 none, 1 printer or serial port, 2 screen, 3 disk file
  int LinesPerPage = 60;       // the line count at which reports start a new page
  int PageLength = 66;         // the physical page, to which a report may fill a disk file's last page
  int FormLines = 0;           // a check form's length, each form a page of its own on a PDF printer
  bool CaptureActive = false;
  int ScreenPauseCount = 5000;
  bool Aborted = false;       // the operator quit the report with Esc
  std::unique_ptr<OutputSink> sink;
  int column = 1;             // print position of the channel, from 1
  std::string line;           // the line being printed, sent whole at its end
  long line_ends = 0;         // lines ended on the channel so far, which the page machine counts
  OutputGuard guard;          // set by the program's context; without one an output runs once
};

}  // namespace frame
