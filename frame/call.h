#pragma once
// The one record-manager call of every program and its status policy: Close of a
// file that is not open, and file number 5 being missing or unopened (where the
// program's wording allows it), are harmless; statuses 0, 4, 5, 8, 9, 10 and 17 go
// back to the caller; a failed Set Directory ends on the directory failure screen
// and every other status on the record-manager error screen, both of which end the
// program.

#include <string>

#include "frame/context.h"
#include "frame/exit_status.h"
#include "frame/status.h"
#include "store/status.h"

namespace frame {

// What the call does with a status.
enum class CallOutcome { ToCaller, RecordManagerScreen, DirectoryScreen };
CallOutcome callOutcome(const ProgramWording& wording, store::Op op, int file_number, Status status);

// Returns the status for the statuses the caller interprets; otherwise shows the
// fatal screen and ends the program. Reads fill the file's RecordBuffer and writes
// take it whole. Where a Part says a status is not tested, say so with
// `std::ignore = CallRecordManager(...)`.
[[nodiscard]] Status CallRecordManager(ProgramContext& ctx, store::Op op, int file_number, std::string& key_buffer,
                                       int key_number);

// The same call with every status handed back and no screen: for a read ahead that
// the program can do without, which then reads as it would have without it.
[[nodiscard]] Status TryRecordManager(ProgramContext& ctx, store::Op op, int file_number, std::string& key_buffer,
                                      int key_number);

// A write the program's records depend on (a payment recorded, a journal entry, a
// mark): any status but 0 ends the program on the record-manager error screen, so a
// duplicate key or a lost position can never drop a record silently. Inside a
// record transaction the unwinding then undoes the whole act.
void WriteRecord(ProgramContext& ctx, store::Op op, int file_number, std::string& key_buffer, int key_number);

[[noreturn]] void ShowRecordManagerError(ProgramContext& ctx, Status status, int file_number);
[[noreturn]] void ShowDirectoryFailure(ProgramContext& ctx);

}  // namespace frame
