/*
 * Runs the dialogue that picks a report's destination, opens a sink for it and turns printed text
 * into writes on that sink. The print functions gather text in the channel's line and track its
 * column; a line end or form feed passes the line to send, which writes it through guarded.
 * EndReport closes the sink and sets OutputKind back to 0. OutputKind is 1 for the three printers,
 * 2 for the screen and 3 for a disk file, and it must be set before anything is sent, because
 * guarded passes on whether a printer is in use.
 */
#include "frame/report/channel.h"

#include <algorithm>

#include "console/cp437.h"
#include "frame/error_trap.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/pdf_sink.h"
#include "frame/dates.h"
#include "frame/screen_text.h"
#include "settings/settings.h"

namespace frame {

namespace {

// The guard hook decides how to run the output and what to do when it throws; without a hook the
// exception goes straight to the caller.
void guarded(ReportChannel& r, bool printer_channel, const std::function<void()>& output) {
  if (r.guard) r.guard(printer_channel, output);
  else output();
}

// Sends the line printed so far and `bytes` in one write, so a failing printer gets
// the whole line again when the operator retries.
void send(ReportChannel& r, std::string_view bytes) {
  // With no sink open the text is dropped, so that it cannot pile up and come out in a later
  // report.
  if (!r.sink) {
    r.line.clear();
    return;
  }
  r.line += bytes;
  // The line is cleared by a destructor so that this happens after the write, retries included,
  // and also when an exception leaves this function. Clearing it earlier would leave a retry with
  // nothing to write.
  struct Sent {
    std::string& line;
    ~Sent() { line.clear(); }  // sent, or given up with the program's end
  } sent{r.line};
  guarded(r, r.OutputKind == 1, [&] { r.sink->write(r.line); });
}

void closeChannel(ReportChannel& r) {
  if (!r.sink) return;
  // Text printed without a line end is still waiting in r.line and has to go out before the sink
  // closes.
  if (!r.line.empty()) send(r, "");
  auto sink = std::move(r.sink);  // closed once, whatever the outcome
  guarded(r, r.OutputKind == 1, [&] { sink->close(); });
}

struct Choice {
  int column;
  const char* text;
};
// The columns match the words drawDialogue writes from column 10: "Report Destination   : " is 23
// characters, so "1" stands at 33, and each digit with its " / " takes 4 more. A change to that
// text must be made here too.
constexpr Choice kChoices[5] = {{33, "1"}, {37, "2"}, {41, "3"}, {45, "Screen"}, {54, "Disk File"}};
const uint8_t kHighlight = console::attribute(0 + 24, 7);  // blinking, reverse video

void showChoice(ProgramContext& ctx, int destination, bool highlighted) {
  // Destination runs from 1 to 5, the table from 0 to 4.
  const Choice& c = kChoices[destination - 1];
  WriteScreenText(ctx.screen(), c.text, 13, c.column, highlighted ? kHighlight : console::kNormal);
}

std::string paperText(char paper) {
  if (paper == 'W') return "Standard 132 Columns";
  if (paper == 'S') return "Special";
  return "8 1/2'' X 11''";
}

void drawBox(ProgramContext& ctx) {
  using namespace console;
  // 77 line characters and two corners fill columns 1 to 79, where the right-hand side is drawn.
  const std::string line(77, kBoxHorizontal);
  WriteScreenText(ctx.screen(), std::string(1, kBoxTopLeft) + line + kBoxTopRight, 11, 1, kNormal);
  for (int r = 12; r <= 16; ++r) {
    WriteScreenText(ctx.screen(), std::string(1, kBoxVertical), r, 1, kNormal);
    WriteScreenText(ctx.screen(), std::string(1, kBoxVertical), r, 79, kNormal);
  }
  WriteScreenText(ctx.screen(), std::string(1, kBoxBottomLeft) + line + kBoxBottomRight, 17, 1, kNormal);
}

void drawDialogue(ProgramContext& ctx) {
  ShowTitle(ctx);
  WriteScreenText(ctx.screen(), "Report Destination   : 1 / 2 / 3 / Screen / Disk File", 13, 10, console::kNormal);
  WriteScreenText(ctx.screen(), "Disk File Name       :", 14, 10, console::kNormal);
  WriteScreenText(ctx.screen(), "Suggested Paper Type : " + paperText(ctx.report.PaperType), 15, 10, console::kNormal);
  WriteScreenText(ctx.screen(), "Press <F10> to start printing.    <Esc> to quit.", 18, 16, console::kBright);
  drawBox(ctx);
  // Comes after the texts, since it repaints one word of row 13 that was just written in the
  // normal attribute.
  showChoice(ctx, ctx.report.Destination, true);
}

// Asks for the disk file name; nothing when the operator pressed Esc.
std::optional<std::string> askDiskFileName(ProgramContext& ctx) {
  for (;;) {
    std::string answer = ShowMessage(ctx, {.text = ": ", .row = 14, .column = 31, .input_length = 8});
    if (answer == std::string(1, static_cast<char>(key::kEsc))) return std::nullopt;
    // A lone control character or a lone code from 128 up is treated as a blank answer, which is
    // refused below with a beep.
    if (answer.size() == 1 && static_cast<uint8_t>(answer[0]) < 32) answer.clear();
    if (answer.size() == 1 && static_cast<uint8_t>(answer[0]) >= 128) answer.clear();
    for (char& c : answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only a plain DOS name, so no answer can name a file outside the company directory.
    if (!answer.empty() && settings::isPlainDosName(answer)) return answer;
    ctx.console.beep();
    // Twelve blanks cover the ": " prompt and the eight characters that can be typed after it.
    WriteScreenText(ctx.screen(), std::string(12, ' '), 14, 31, console::kNormal);
  }
}

void sendSetup(ProgramContext& ctx, const settings::Printer& printer) {
  ShowMessage(ctx, {.text = std::string(80, ' '), .row = 18, .column = 1});
  ShowMessage(ctx, {.text = "Printing", .row = 18, .blink = true});
  // Only 'W' takes the wide set-up; special paper gets the same string as the standard sheet.
  const std::string& setup = ctx.report.PaperType == 'W' ? printer.setup_wide : printer.setup;
  ReportChannel& r = ctx.report;
  // The set-up goes straight to the sink and not through r.line, so it gets no line end and is not
  // sent again when the first line is retried.
  if (!setup.empty() && r.sink) guarded(r, r.OutputKind == 1, [&] { r.sink->writeSetup(setup); });
  r.column = 1;  // set-up codes take no place on the paper
}

// A PDF printer's report, named by program, working date and time of day, and
// the plain file that keeps its printed text as well when the printer has one. A
// folder or file that cannot be written is a printer that is not ready.
std::unique_ptr<OutputSink> openPdfPrinter(ProgramContext& ctx, const settings::Printer& p) {
  PdfReport report{.folder = p.device,
                   .name = pdfReportName(ctx.ProgramName, ctx.WorkingDate, TimeOfDay(ctx)),
                   .wide = ctx.report.PaperType == 'W',
                   .form_lines = ctx.report.FormLines,
                   .command = p.command,
                   .command_folder = ctx.settings.file.parent_path()};
  // Either sink can fail to open, and both failures become the device fault that the caller's
  // withRetry handles. A retry runs this whole function again, so the report's name then takes the
  // new time of day.
  try {
    auto pdf = openPdfSink(report);
    if (p.text.empty()) return pdf;
    return openBothSinks(std::move(pdf), openFileSink(p.text, FileMode::Append, false));
  } catch (const std::system_error& e) {
    throw ProgramFailure(error::kDeviceFault, 0, e.what());
  }
}

// Opens logical printer n; false when its port type refuses the choice.
bool openPrinter(ProgramContext& ctx, int n) {
  const settings::Printer& p = ctx.settings.printers[static_cast<size_t>(n - 1)];
  ReportChannel& r = ctx.report;
  switch (p.type) {
    // Refused before anything in the channel changes; the dialogue stays up and waits for another
    // key.
    case settings::PrinterType::Unusable: return false;
    case settings::PrinterType::Screen:
      r.sink = openScreenSink(ctx.console.screen());
      break;
    case settings::PrinterType::Captured:
      r.CaptureActive = true;
      withRetry(ctx, true, [&] { r.sink = openSpoolSink(p.command, ctx.settings.file.parent_path()); });
      break;
    case settings::PrinterType::Pdf:
      withRetry(ctx, true, [&] { r.sink = openPdfPrinter(ctx, p); });
      break;
    case settings::PrinterType::Parallel:
    case settings::PrinterType::Serial: {
      const bool serial = p.type == settings::PrinterType::Serial;
      // A device that cannot be opened is a printer that is not ready.
      withRetry(ctx, true, [&] {
        try {
          r.sink = openFileSink(p.device, FileMode::Append, serial);
        } catch (const std::system_error& e) {
          throw ProgramFailure(error::kDeviceFault, 0, e.what());
        }
      });
      break;
    }
  }
  // A printer of type Screen counts as a printer too: it keeps 60 lines per page, unlike choice 4,
  // which sets 22.
  r.OutputKind = 1;
  sendSetup(ctx, p);
  return true;
}

bool openDiskFile(ProgramContext& ctx, const std::string& name) {
  // The drive of the most recently opened data file; group 0's before any open.
  const std::string& last = ctx.files.lastDataDrive();
  const std::string drive = last.empty() ? std::string(1, ctx.installation.driveForGroup(0)) + ":" : last;
  // With drive "D:", start directory "\AP", company "ACME" and name "JUL89" this names
  // D:\AP\ACME\JUL89.OUT.
  const auto path =
      ctx.record_manager.hostPath(drive + ctx.StartDirectory + "\\" + ctx.CurrentCompany + "\\" + name + ".OUT");
  if (!path) return false;
  withRetry(ctx, false, [&] { ctx.report.sink = openFileSink(*path, FileMode::Create, false); });
  ctx.report.OutputKind = 3;
  // A disk file has no set-up of its own: it begins with the string of printer 3, the third entry.
  sendSetup(ctx, ctx.settings.printers[2]);
  return true;
}

}  // namespace

void ChooseDestination(ProgramContext& ctx) {
  ReportChannel& r = ctx.report;
  for (;;) {
    // Runs again after Esc at the file name prompt, so the dialogue starts over with choice 1 and
    // fresh page sizes. A sink still open from before is closed first.
    closeChannel(r);
    r.Destination = 1;
    r.OutputKind = 1;
    r.LinesPerPage = 60;
    r.PageLength = 66;
    r.Aborted = false;
    r.column = 1;
    drawDialogue(ctx);
    bool restart = false;
    while (!restart) {
      const console::RawKey k = ctx.console.waitKey();
      const int before = r.Destination;
      bool start = false;
      if (!k.extended) {
        switch (k.code) {
          // No break is needed, because EndProgram does not come back here.
          case 27: EndProgram();
          // Enter starts only the disk file choice; for the others it is ignored and F10 is
          // needed.
          case 13: start = r.Destination == 5; break;
          case '1': case '2': case '3': r.Destination = k.code - '0'; break;
          case 'S': case 's': r.Destination = 4; break;
          case 'D': case 'd': r.Destination = 5; break;
          // The remainder makes the choice go round: 4 becomes 5, and 5 becomes 1.
          case 9: case ' ': r.Destination = r.Destination % 5 + 1; break;
          default: break;
        }
      } else if (k.code == console::scan::kRight) {
        r.Destination = r.Destination % 5 + 1;
      } else if (k.code == console::scan::kLeft) {
        r.Destination = r.Destination == 1 ? 5 : r.Destination - 1;
      } else if (k.code == console::scan::kF1 + 9) {
        start = true;
      }
      if (r.Destination != before) {
        showChoice(ctx, before, false);
        showChoice(ctx, r.Destination, true);
      }
      if (!start) continue;
      if (r.Destination <= 3) {
        if (openPrinter(ctx, r.Destination)) return;
      } else if (r.Destination == 4) {
        r.sink = openScreenSink(ctx.console.screen());
        r.OutputKind = 2;
        r.LinesPerPage = r.PageLength = 22;
        return;
      } else {
        auto name = askDiskFileName(ctx);
        if (!name) {
          restart = true;
          continue;
        }
        if (openDiskFile(ctx, *name)) return;
      }
    }
  }
}

void EndReport(ProgramContext& ctx) {
  ReportChannel& r = ctx.report;
  // OutputKind 0 means no report is open, so a second call only resets the two flags.
  if (r.OutputKind != 0) {
    if (r.Aborted) {
      ctx.console.discardTypeAhead();
      // The abort line and form feed are for paper and files; a report on the screen just closes.
      if (r.OutputKind != 2) {
        PrintLine(r, "** PRINTING ABORTED **");
        PrintFormFeed(r);
      }
    }
    closeChannel(r);
    // Reset only after the close, which still needs the kind to tell a printer from a file.
    r.OutputKind = 0;
  }
  r.Aborted = false;
  r.CaptureActive = false;
}

void PrintText(ReportChannel& r, std::string_view text) {
  while (!text.empty()) {
    // The wrap waits until more text arrives, so a line of exactly 255 characters gets no extra
    // line end. 300 characters from column 1 put 255 on the first line and 45 on the next, leaving
    // the column at 46.
    if (r.column > kChannelWidth) {  // the channel is 255 wide: a longer line wraps
      r.line += "\r\n";
      r.column = 1;
      ++r.line_ends;
    }
    // At least 1, as the column is at most 255 here, so each pass shortens the text and the loop
    // ends.
    const size_t fits = std::min(text.size(), static_cast<size_t>(kChannelWidth - r.column + 1));
    r.line.append(text.substr(0, fits));
    r.column += static_cast<int>(fits);
    text.remove_prefix(fits);
  }
}

void PrintLine(ReportChannel& r, std::string_view text) {
  PrintText(r, text);
  ++r.line_ends;
  send(r, "\r\n");
  r.column = 1;
}

void PrintFromColumn(ReportChannel& r, int column, std::string_view text) {
  // After "at five" from column 5 the position is 12, so column 3 needs a new line and then two
  // blanks. A position equal to the column prints in place.
  if (r.column > column) {
    ++r.line_ends;
    send(r, "\r\n");
    r.column = 1;
  }
  static const std::string blanks(kChannelWidth, ' ');
  // The blanks go out in pieces of at most 255, the length of the constant string.
  for (int n = column - r.column; n > 0; n -= kChannelWidth)
    PrintText(r, std::string_view(blanks).substr(0, static_cast<size_t>(std::min(n, kChannelWidth))));
  PrintText(r, text);
}

// Text still waiting in the line goes out in the same write, ahead of the form feed; the column is
// left as it is.
void PrintFormFeed(ReportChannel& r) { send(r, "\f"); }

}  // namespace frame
