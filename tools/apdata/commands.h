#pragma once
// The data tool's commands. Each reads the same settings as the programs, writes
// its results to `out`, and throws CommandError with a one-line message for bad
// input or a failed call (the tool then exits with status 1).

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "settings/installation.h"

namespace apdata {

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Records as JSON objects one a line, or as CSV rows under a header of field names.
enum class Format { JsonLines, Csv };

void runInit(const settings::Installation& inst, std::ostream& out);
void runLoad(const settings::Installation& inst, const std::string& file, bool replace, Format format,
             std::istream& in);
void runDump(const settings::Installation& inst, const std::string& file, int key_number, bool hex,
             Format format, std::ostream& out);
// Enters the vouchers of a spreadsheet's CSV rows by the voucher entry's rules, all
// or none, and prints the voucher numbers given, one a line.
void runImportVouchers(const settings::Installation& inst, std::istream& in, std::ostream& out);
// Checks every store of the installation, or only record file `file`, writing one
// line for each fault found; returns false when it found any.
bool runCheck(const settings::Installation& inst, const std::string& file, std::ostream& out);
// Returns false when any call gave a status other than 0.
bool runOps(const settings::Installation& inst, const std::string& file, std::istream& in, std::ostream& out);
// The check-book locks held now, one line each: the lock id and its holder.
void runLockShow(const settings::Installation& inst, std::ostream& out);
// Holds the check-book lock of `check_book_id` for `seconds`; refused when another holds it.
void runLockHold(const settings::Installation& inst, const std::string& check_book_id, double seconds,
                 std::ostream& out);
// Copies every record file and work file of installation `source` into `target`,
// all or nothing; refused when the target holds records, unless `replace`.
void runCopy(const settings::Installation& target, const settings::Installation& source, bool replace,
             std::ostream& out);
// The home directory the check-book lock names first: system drive and start directory.
std::string homeDirectory(const settings::Installation& inst);

}  // namespace apdata
