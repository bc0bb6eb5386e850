#pragma once
// The one seam every write of the record store and of the work files passes
// through, so a test can crash a run at any chosen write or make it fail, and can
// learn how many writes a run makes to walk every one of them.
//
// Write points: Insert, Update and Delete (inside a transaction too), the commit of
// an explicit transaction, and each work-file record write, truncate or delete.
// They are numbered from 1 across the whole run, a chain of programs included:
// AP_FAULT_DONE hands the count made so far to the next program.
//
// Driven from the environment:
//   AP_FAULT_AT=N     the process kills itself (SIGKILL) at write N, before it takes effect
//   AP_FAULT_AT=N:S   write N fails instead, with record-manager status S (a work file:
//                     an I/O error of the disk-full kind)
//   AP_FAULT_COUNT=F  at exit, and before an exec, the process appends "writes N" to F,
//                     N being the writes this process made; a run's total is the sum

#include <string>

namespace store::fault {

struct Plan {
  long at = 0;         // the write to act on; 0 = none
  int status = 0;      // 0 = end the process there; otherwise fail the write with it
  long done = 0;       // writes made before this process began (AP_FAULT_DONE)
  std::string count_file;  // where "writes N" goes; empty = nowhere
};

// The plan of the environment; throws std::invalid_argument naming the variable
// when one of them is not a number as described above.
Plan planFromEnvironment();

// Replaces the plan in force (read from the environment at start-up) and starts
// the count of this process afresh; for tests that drive the seam in-process.
void setPlan(const Plan& plan);

// Called before a write takes effect. Returns 0 to let it go ahead, or the status
// the write must fail with; does not return when the plan ends the process here.
[[nodiscard]] int beforeWrite();

// Writes made by this process, and the number of the last write of the run.
long writesMade();
long lastWriteNumber();

// Hands the count on to the program about to replace this one (exec): sets
// AP_FAULT_DONE and appends this process's "writes N" line now, since an exec
// runs no exit handlers.
void beforeExec();

}  // namespace store::fault
