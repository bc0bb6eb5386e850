#pragma once
// The error trap: run-time failures become operator messages in five classes:
// configuration (too many files open), printer (device not ready, fault, out of
// paper), program disk (a program file not found), disk full, and program error
// (anything else). Printer and disk-full failures offer a retry of the failing
// output; the others end the program.

#include <functional>
#include <stdexcept>

#include "frame/context.h"
#include "frame/wording.h"

namespace frame {

// Error numbers of the classes.
namespace error {
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceTimeout = 24, kDeviceFault = 25, kOutOfPaper = 27;
inline constexpr int kDiskNotReady = 71, kDiskMediaError = 72;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDiskFull = 61;
inline constexpr int kInternalError = 51;
}  // namespace error

// A failure with its error number and the position where it happened.
struct ProgramFailure : std::runtime_error {
  ProgramFailure(int number, int where, const std::string& what)
      : std::runtime_error(what), error_number(number), position(where) {}
  int error_number;
  int position;
};

// The error number of a failure: from ProgramFailure, or from the system error's code.
int errorNumberOf(const std::exception& e);

enum class FailureClass { Configuration, Printer, ProgramDisk, DiskFull, ProgramError };
// `printer_channel`: the failing output goes to a printer or serial port.
FailureClass classify(int error_number, bool printer_channel);

// Runs `output`; when it fails with a printer or disk-full error, shows that screen
// and, on Enter, runs it again. Esc ends the program; other classes go on to the
// fatal screens.
void withRetry(ProgramContext& ctx, bool printer_channel, const std::function<void()>& output);

// Before a screen that ends the program waits for the operator's key: undoes the
// open record transactions and lets go of the check book's lock, so no other
// workstation waits on the screen. The end of the program would do both anyway.
void letGoBeforeFatalScreen(ProgramContext& ctx);

// The screen of a failure that ends the program; returns the exit status.
int showProgramError(ProgramContext& ctx, const std::exception& e);
// The program-disk message, answered with Enter.
void showProgramDiskMessage(ProgramContext& ctx);
// One of the program's trap screens in its form; returns the answer.
std::string showTrapScreen(ProgramContext& ctx, const TrapScreen& screen);

}  // namespace frame
