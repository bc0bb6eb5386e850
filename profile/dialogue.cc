/*
 * Asks the operator for a vendor, an as-of date and the transactions to show, then prints that
 * vendor's profile and begins again. runVendorProfile loads the company settings and opens the
 * files once, then loops without an exit of its own. askRequest gathers the answers in order and
 * returns nothing when the operator backs out, which leads to the first question again; Esc at
 * that first question goes to EndProgram instead.
 */
#include "profile/dialogue.h"

#include <cctype>
#include <optional>

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/report_run.h"
#include "frame/screen_text.h"
#include "profile/profile_report.h"
#include "records/numbers.h"

namespace profile {

namespace {

// Held as a one-character string so that an answer from ShowMessage can be compared with it
// directly.
const std::string kEsc(1, static_cast<char>(frame::key::kEsc));
namespace st = store::status;

// The message goes where the vendor prompts stand, and the callers pad it with blanks so that it
// covers them; after the pause they ask again.
void notFound(frame::ProgramContext& ctx, const std::string& text) {
  frame::PrintAt(ctx.screen(), 12, 20, text);
  ctx.console.pause(ctx.report.ScreenPauseCount / 2);
}

std::optional<frame::VendorValues> byKey(frame::ProgramContext& ctx) {
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = "Enter Vendor Key", .row = 12, .column = 20, .input_length = 5});
    if (answer == kEsc) return std::nullopt;
    // Padded to five, and zero-filled when it holds only digits and blanks.
    std::string key = records::normaliseVendorKey(answer == "\r" ? "" : answer);
    // Shows the key as it is looked up, which may differ from what was typed.
    frame::PrintAt(ctx.screen(), 12, 38, key);
    if (frame::CallRecordManager(ctx, store::Op::GetEqual, kVendorFile, key, 0) == st::kKeyNotFound) {
      notFound(ctx, "       Vendor Not Found      ");
      continue;
    }
    return frame::LoadVendor(ctx.file(kVendorFile).RecordBuffer);
  }
}

// Finds a vendor by the beginning of its name. The read returns the first name at or after the
// typed text, so the name must still be compared: "SMI" accepts SMITH, but if the next name on
// file is SNOW, nothing was found. A bare Enter leaves an empty beginning, which matches whichever
// name the read returns.
std::optional<frame::VendorValues> byName(frame::ProgramContext& ctx) {
  for (;;) {
    const std::string answer =
        frame::ShowMessage(ctx, {.text = "Enter Vendor Name", .row = 12, .column = 20, .input_length = 25});
    if (answer == kEsc) return std::nullopt;
    const std::string typed = answer == "\r" ? "" : answer;
    std::string key = typed;
    // The search key is filled with blanks to 25 characters, while the comparison below uses only
    // what was typed.
    key.resize(25, ' ');
    const frame::Status s = frame::CallRecordManager(ctx, store::Op::GetGreaterOrEqual, kVendorFile, key, 1);
    if (s == st::kOk) {
      const frame::VendorValues v = frame::LoadVendor(ctx.file(kVendorFile).RecordBuffer);
      if (v.VendorName.compare(0, typed.size(), typed) == 0) {
        frame::PrintAt(ctx.screen(), 12, 39, v.VendorName);
        return v;
      }
    }
    notFound(ctx, "         Vendor Not Found                   ");
  }
}

// Y or N in either case, asked until given; nothing on Esc.
std::optional<bool> askYesNo(frame::ProgramContext& ctx, const std::string& prompt, int row) {
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = prompt, .row = row, .column = 20, .input_length = 1});
    if (answer == kEsc) return std::nullopt;
    if (answer.size() != 1) continue;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    // N comes back as a value holding false, distinct from the empty result of Esc.
    if (c == 'Y' || c == 'N') return c == 'Y';
  }
}

// One vendor's request, or nothing to begin again at the first question.
std::optional<Request> askRequest(frame::ProgramContext& ctx, const Setup& setup) {
  frame::ShowMessage(ctx, {.title = true});
  const std::string how =
      frame::ShowMessage(ctx, {.text = "Select profile by Vendor Name or Vendor Key ? (N/K)", .row = 10, .column = 15,
                               .input_length = 1});
  if (how == kEsc) frame::EndProgram();
  const char c = how.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(how[0]))) : ' ';
  // Any answer but K or N, a bare Enter included, starts the round over with a fresh title.
  if (c != 'K' && c != 'N') return std::nullopt;
  Request r;
  const auto vendor = c == 'K' ? byKey(ctx) : byName(ctx);
  if (!vendor) return std::nullopt;
  r.vendor = *vendor;
  // Kept in a variable because AskDate is also given its length.
  const std::string prompt = "Enter 'AS OF' Date  (MMDDYY)";
  for (;;) {
    const std::string answer = frame::ShowMessage(ctx, {.text = prompt, .row = 14, .column = 20, .input_length = 6});
    const frame::DateAnswer d = frame::AskDate(ctx, answer, 14, 20, static_cast<int>(prompt.size()),
                                               frame::BareEnter::DefaultDate, ctx.WorkingDate);
    // An invalid date repeats only this question; the vendor already chosen is kept.
    if (d.invalid) continue;
    if (d.answer == kEsc) return std::nullopt;
    r.as_of = d.answer;
    break;
  }
  r.as_of_stored = frame::shownToStored(r.as_of);
  // The day number falls back to 0 when none can be worked out from the date.
  r.as_of_day = frame::DayNumberBy(r.as_of, frame::MonthTable::ThroughThirteen).value_or(0);
  const auto current = askYesNo(ctx, "Display Current Period Transactions? (Y/N)", 16);
  // Tests whether there was an answer, not whether it was yes: a No goes on to the next question.
  if (!current) return std::nullopt;
  r.show_current = *current;
  // Must follow the same condition as the opening of the history file, which is opened only when
  // the company keeps history; otherwise show_history stays as Request sets it.
  if (setup.keeps_history) {
    const auto history = askYesNo(ctx, "Display Year-To-Date Transactions? (Y/N)", 18);
    if (!history) return std::nullopt;
    r.show_history = *history;
  }
  return r;
}

}  // namespace

void runVendorProfile(frame::ProgramContext& ctx) {
  // Loaded first because both the aging limits and the history switch in Setup come from it.
  const frame::CompanyHeadings company = frame::LoadCompanyHeadings(ctx, 0);
  Setup setup{.limits = frame::AgingLimitsOf(company),
              .keeps_history = company.GenerateHistory == "Y" || company.GenerateHistory == "y"};
  // Either voucher file is opened under the same file number, so later reads need not know which
  // one it is.
  frame::OpenRecordFile(ctx, kVoucherFile, ctx.SingleFund ? "SFINV" : "INVOICE");
  frame::OpenRecordFile(ctx, kVendorFile, "VENDOR");
  if (setup.keeps_history) frame::OpenRecordFile(ctx, kHistoryFile, "APHIST");
  for (;;) {
    const auto request = askRequest(ctx, setup);
    if (!request) continue;
    // The result is dropped on purpose: whatever RunReport returns, the next round asks for
    // another vendor.
    std::ignore = frame::RunReport(ctx, ' ', [&] { PrintProfile(ctx, setup, *request); });
  }
}

}  // namespace profile
