#pragma once
// The check run: the values the dialogue sets, the state of the printing passes,
// and the steps of the program from the dialogue to the end menu.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/batch_lock.h"
#include "frame/context.h"
#include "frame/loaders.h"
#include "payrun/batch.h"
#include "payrun/checkbook.h"
#include "payrun/pay_step.h"
#include "store/lock_service.h"

namespace payrun {

inline constexpr const char* kTitle = " A/P Check Printing ";
inline constexpr const char* kSingleFundTitle = " Single Fund Check Printing ";

// A batch entry that is neither printed nor recorded, and why.
struct SkippedEntry {
  int entry = 0;
  std::string voucher_no;
  std::string reason;
};

// One check the passes will print: its vendor and its batch entries in print order.
struct PlannedCheck {
  std::string vendor_key;
  std::vector<int> entries;
};

struct CheckRun {
  explicit CheckRun(frame::ProgramContext& c) : ctx(c) {}
  frame::ProgramContext& ctx;

  // Fixed at start.
  frame::CompanyHeadings headings;
  frame::CashAccounts accounts;
  bool check_book_link = false;
  std::string home;  // system drive and start directory: the first name of the lock
  std::unique_ptr<store::LockService> locks;
  std::unique_ptr<frame::BatchLock> batch_lock;  // held while this run has a batch open

  // Set by the dialogue.
  char cash_account = '1';
  std::optional<Batch> batch;
  std::string check_book_id;
  bool company_name = false;
  std::string check_date_shown;  // MM/DD/YY
  std::string check_date;        // YYMMDD
  int restart_point = 2;
  long last_valid = 0;
  long check_number = 0;
  int prompt_row = 18;

  // The checks the passes print, planned before the starting number is taken.
  std::vector<PlannedCheck> plan;

  // State of the printing passes.
  int transfers = 0;
  int overflows = 0;
  std::vector<SkippedEntry> skipped;
  bool screen_taken = false;  // opening the batch showed a screen of its own

  bool isSkipped(int entry) const;
};

// The whole program after start-up.
void runCheckPrinting(frame::ProgramContext& ctx);

// Dialogue steps 1 to 11; false when the dialogue starts again from step 1.
bool askRunParameters(CheckRun& run);
// Opens the cash account's batch (finishing an interrupted recording first);
// false when there is no batch to print.
bool openBatch(CheckRun& run);
// The two printing passes; false when the operator abandoned them with Esc.
bool printChecks(CheckRun& run);
// Recording, posting, overflow print and the batch consumed, as one step.
void recordCheckRun(CheckRun& run);
// Finishes what an interrupted recording of the cash account left; says so.
void finishInterruptedStep(CheckRun& run, const Step& step);
// The form's values of this run.
struct FormSetup;
FormSetup runFormSetup(const CheckRun& run);
// The check detail overflow print, with the entries and checks that were left out.
void printOverflow(CheckRun& run, const PostingOutcome& posting);

}  // namespace payrun
