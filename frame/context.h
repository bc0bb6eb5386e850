#pragma once
// The context of one program run, built once in main and passed by reference: the
// settings, the working values of start-up, the file table of 14 numbers, the
// record manager and the console. Nothing of it lives in globals.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "frame/record_manager.h"
#include "frame/report/report_state.h"
#include "frame/wording.h"
#include "settings/installation.h"
#include "store/handle.h"
#include "store/work_file.h"

namespace frame {

inline constexpr int kFileNumbers = 14;

struct FileEntry {
  std::string FileName;      // base name without directory, set before an open
  int RecordLength = 0;      // 0 means 255
  std::string RecordBuffer;  // exactly RecordLength bytes once the file is open
  store::Handle FileHandle;  // open = the record manager's handle is in use
  std::optional<store::WorkFile> WorkFile;  // a plain work file on this number

  bool isOpen() const { return FileHandle.isOpen(); }
};

struct ProgramContext {
  ProgramContext(const ProgramWording& wording, std::string title, const settings::Settings& settings,
                 console::Console& console);

  const ProgramWording& wording;  // the program's own texts of the frame's screens
  const settings::Settings& settings;
  settings::Installation installation;
  console::Console& console;
  RecordManager record_manager;

  // Working values of start-up.
  std::string ScreenTitle;
  std::string WorkingDate;        // MM/DD/YY
  std::string CurrentCompany;     // trailing blanks removed
  std::string CurrentCompanyRaw;  // 6 characters
  std::string SystemDrive;        // "C:"
  std::string StartDirectory;     // "\AP"
  std::string StartPath;          // SystemDrive + StartDirectory
  std::string ProgressDots = " . . .";
  bool SingleFund = false;
  std::string DataDrive;          // drive prefix for the next open, "D:"
  std::string SavedDataDirectory;

  // File numbers 1..14; index 0 is unused so the numbers read as they are written.
  std::array<FileEntry, kFileNumbers + 1> files;
  FileEntry& file(int n);

  ReportState report;

  // Set by a dialogue to start the next program of the payment cycle at the end.
  std::string NextProgram;
  // Program-specific end steps: the work files a program deletes before the start
  // directory is restored.
  std::function<void(ProgramContext&)> deleteWorkFiles;
  // The programs that can start a next one clear the screen as they end.
  bool clear_screen_at_end = false;
  bool ending = false;  // program end has begun: no second fatal screen
};

}  // namespace frame
