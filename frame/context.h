#pragma once
// The context of one program run, built once in main and passed by reference. Its
// parts have one job each: what the program runs on (settings, installation,
// console, record manager, its wording table), the working values that start-up
// fills, the file table, the report channel, and what program end is to do.
// Nothing of it lives in globals.

#include <functional>
#include <string>

#include "console/console.h"
#include "frame/file_table.h"
#include "frame/record_manager.h"
#include "frame/report/report_channel.h"
#include "frame/wording.h"
#include "settings/installation.h"

namespace frame {

struct ProgramContext;

// The working values of start-up: set once by it, read by every step after.
struct WorkingValues {
  std::string ProgramName;     // "PAYLOG": names the program's PDF reports
  std::string ScreenTitle;
  std::string WorkingDate;     // MM/DD/YY
  std::string CurrentCompany;  // trailing blanks removed
  std::string SystemDrive;     // "C:"
  std::string StartDirectory;  // "\AP"
  std::string StartPath;       // SystemDrive + StartDirectory
  bool SingleFund = false;
};

// What program end does beyond closing and restoring, as the dialogue decided.
struct EndSteps {
  // Set by a dialogue to start the next program of the payment cycle at the end.
  std::string NextProgram;
  // The work files a program deletes before the start directory is restored.
  std::function<void(ProgramContext&)> deleteWorkFiles;
  // The programs that can start a next one clear the screen as they end.
  bool clear_screen_at_end = false;
  // One line for standard error once the terminal is given back: where to look when
  // a fatal screen was about the installation.
  std::string standard_error_line;
};

struct ProgramContext : WorkingValues, EndSteps {
  ProgramContext(const ProgramWording& wording, std::string title, const settings::Settings& settings,
                 console::Console& console);
  ~ProgramContext();
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  const ProgramWording& wording;  // the program's own texts of the frame's screens
  const settings::Settings& settings;
  settings::Installation installation;
  console::Console& console;
  RecordManager record_manager;

  console::Screen& screen() { return console.screen(); }

  FileTable files;
  FileEntry& file(int n) { return files.file(n); }
  // The progress line's dots, one more at each data-file open.
  std::string ProgressDots = " . . .";

  ReportChannel report;

  bool ending = false;  // program end has begun: no second fatal screen
};

}  // namespace frame
