/*
 * Takes the bank's file of a check run from a short note, run id followed by stamp, to the written
 * file. keepStepBankFile leaves the note, owedBankFile answers with its stamp only to the run that
 * left it, and writeOwedBankFile builds the rows from the step's checks, writes them and drops the
 * note last. The folder is tested apart from that by requireBankFolder, which does not return
 * while a set folder has a problem.
 */
#include "payrun/step_bank_file.h"

#include <stdexcept>
#include <system_error>
#include <vector>

#include "bank/positive_pay.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "payrun/files.h"
#include "store/work_file.h"

namespace payrun {

namespace {

constexpr int kRunIdLength = 16;
constexpr int kStampLength = 13;  // YYMMDD-HHMMSS

void centred(frame::ProgramContext& ctx, const std::string& text, int row) {
  // Problem texts and folder paths can be any length, so the text is cut to 80 characters.
  frame::ShowMessage(ctx, {.text = text.substr(0, 80), .row = row});
}

// The checks of the step the bank may pay: every check of a net above zero that
// carries its amount in words.
std::vector<bank::PositivePayRow> bankRows(frame::ProgramContext& ctx, const Step& step) {
  std::string account = step.check_book_id;
  // For an all-blank id the search gives npos, and npos + 1 is 0, so everything is erased and the
  // cash account's character stands in.
  account.erase(account.find_last_not_of(' ') + 1);
  if (account.empty()) account = std::string(1, step.cash_account);
  std::vector<bank::PositivePayRow> rows;
  for (const TransferRecord& t : stepChecks(ctx, step))
    if (bank::bankIsToldOf(t.net))
      rows.push_back({account, std::stol(t.check_no), step.check_date, t.net, t.payee, 'I'});
  return rows;
}

}  // namespace

store::WorkFilePlace stepBankFilePath(const Batch& batch, char cash_account) {
  return batch.beside(std::string("PAYPOSP") + cash_account + ".TMP");
}

void keepStepBankFile(const store::WorkFilePlace& path, const std::string& run_id, const std::string& stamp) {
  store::WorkFile::replaceWhole(path, kRunIdLength + kStampLength, {run_id + stamp});
}

std::optional<std::string> owedBankFile(const store::WorkFilePlace& path, const std::string& run_id) {
  if (!store::WorkFile::exists(path)) return std::nullopt;
  const store::WorkFile kept = store::WorkFile::open(path, kRunIdLength + kStampLength);
  const auto record = kept.read(1);
  // A note of another run counts as no debt, so its stamp is not used for this one.
  if (!record || record->substr(0, kRunIdLength) != run_id) return std::nullopt;
  return record->substr(kRunIdLength);
}

void dropStepBankFile(const store::WorkFilePlace& path) {
  if (store::WorkFile::exists(path)) store::WorkFile::remove(path);
}

void requireBankFolder(frame::ProgramContext& ctx) {
  const auto& folder = ctx.settings.positive_pay_folder;
  if (!folder) return;
  const auto problem = bank::folderProblem(*folder);
  if (!problem) return;
  frame::ShowMessage(ctx, {.clear = true});
  centred(ctx, "The positive pay folder cannot be used: " + *problem + ".", 11);
  centred(ctx, folder->string(), 13);
  centred(ctx, "No check can be printed until it can take the bank's file.", 15);
  centred(ctx, "Press <ENTER> to return to the menu.", 17);
  // Other keys are ignored; the loop's only way out is EndProgram.
  for (;;) {
    const uint8_t k = frame::ReadKey(ctx);
    if (k == frame::key::kEnter || k == frame::key::kEsc) frame::EndProgram();
  }
}

std::string newBankFileStamp(const frame::ProgramContext& ctx) {
  return bank::positivePayStamp(ctx.WorkingDate, frame::TimeOfDay(ctx));
}

void writeOwedBankFile(CheckRun& run, const Step& step) {
  frame::ProgramContext& ctx = run.ctx;
  const auto path = stepBankFilePath(*run.batch, step.cash_account);
  const auto stamp = owedBankFile(path, step.run_id);
  if (!stamp) return;
  const auto& folder = ctx.settings.positive_pay_folder;
  // Built once, so a repeated try writes the same content.
  const std::string content = bank::positivePayCsv(bankRows(ctx, step));
  for (;;) {
    std::string problem;
    try {
      // Thrown inside the try so that a missing folder setting reaches the same screen as a failed
      // write.
      if (!folder) throw std::runtime_error("no [positive_pay] folder is set");
      bank::writePositivePayOnce(*folder, step.cash_account, *stamp, step.run_id, content);
      break;
    } catch (const std::exception& e) {
      problem = e.what();
    }
    frame::ShowMessage(ctx, {.clear = true});
    centred(ctx, "The positive pay file for the bank could not be written:", 11);
    centred(ctx, problem, 13);
    centred(ctx, "Press <ENTER> to try again, or <ESC> to end: the next start writes it.", 17);
    for (uint8_t k = 0; k != frame::key::kEnter;) {
      k = frame::ReadKey(ctx);
      if (k == frame::key::kEsc) frame::EndProgram();
    }
  }
  // Reached only after a successful write; if the program ends sooner the note remains and the
  // file is still owed.
  dropStepBankFile(path);
}

}  // namespace payrun
