#pragma once
// The positive pay file a recorded check run owes the bank (bank/positive_pay.h).
// Its name carries the time of the recording, so the run id and that stamp are put
// durably beside the batch as PAYPOSPn.TMP (n the cash account) before the
// recording commits; the step writes the file after the commit and then removes
// PAYPOSPn.TMP. A restart that finds it for the step's run writes the same file,
// which the bank file's writer knows again when a crash came after it was in place,
// so the bank gets one file a run.

#include <optional>
#include <string>

#include "payrun/check_run.h"
#include "payrun/pay_step.h"

namespace payrun {

// PAYPOSPn.TMP beside the batch of cash account n.
store::WorkFilePlace stepBankFilePath(const Batch& batch, char cash_account);
// Notes, whole and durably, that run `run_id` owes the file of `stamp`.
void keepStepBankFile(const store::WorkFilePlace& path, const std::string& run_id, const std::string& stamp);
// The stamp of the file that run `run_id` owes; nothing when it owes none.
std::optional<std::string> owedBankFile(const store::WorkFilePlace& path, const std::string& run_id);
void dropStepBankFile(const store::WorkFilePlace& path);

// The stamp that names a run's file: the working date and the time of day now.
std::string newBankFileStamp(const frame::ProgramContext& ctx);

// With positive pay on, a folder the file can go to; otherwise a screen that says
// why, and the program ends before anything prints.
void requireBankFolder(frame::ProgramContext& ctx);

// Writes the file the step owes, if it owes one, and removes the note. A folder
// that cannot take it is shown with Enter to try again and Esc to end the program,
// whose next start writes it.
void writeOwedBankFile(CheckRun& run, const Step& step);

}  // namespace payrun
