#pragma once
// How a program words the frame's screens of last resort and how its record-manager
// call and program end behave, as one table per program chosen in its main. The
// frame's screens differ between programs only in these values, never in code that
// asks which program runs.

#include <string>
#include <utility>
#include <vector>

namespace frame {

// A screen of the error trap: its centred lines by row, then a one-character answer
// field after `answer` on `answer_row`.
struct TrapScreen {
  std::vector<std::pair<int, std::string>> lines;
  int answer_row = 0;
  std::string answer;
};

struct ProgramWording {
  // The older message routine's attention form (a beep, one line on row 20 under the
  // company line, any key) instead of full screens with an answer field: each screen
  // then shows only its first line.
  bool attention_form = false;

  TrapScreen configuration;
  TrapScreen printer;       // Enter retries, Esc ends the program
  TrapScreen program_disk;
  TrapScreen disk_full;     // Enter retries, Esc ends, anything else asks again
  bool disk_full_retries = true;  // false: the message, then the program ends
  std::string program_error_prefix;  // before the error number
  std::string program_error_answer;
  TrapScreen directory;     // a failed Set Directory, answered with Enter

  // The line under "Btrieve Error - " that the operator answers with Enter.
  std::string record_manager_answer;

  // Record-manager call: file number 5 (a check batch file) may be missing or
  // unopened without ending the program.
  bool file_5_may_be_missing = true;

  // Program end: the cursor is left on at row 1, column 1 instead of off.
  bool cursor_on_at_end = false;
  // The program-disk message continues program end at its work-file deletions
  // (step 4) instead of at the directory restoring (step 5).
  bool program_disk_redoes_work_file_deletions = false;
};

// Every program but the check printing and the ledger posting.
extern const ProgramWording kStandardWording;
// The check printing program's own texts.
extern const ProgramWording kPayrunWording;
// The ledger posting: every message in the attention form.
extern const ProgramWording kGlpostWording;

}  // namespace frame
