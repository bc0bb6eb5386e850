#pragma once
// The single way out of every program: the report channel closed, every open file
// closed, the program's work files deleted, the start directory restored, and then
// either back to the system menu or on to the next program of the payment cycle.

#include <functional>

#include "frame/context.h"

namespace frame {

// Runs start-up and the program's dialogue, then program end, whatever way they are
// left: the dialogue's own end, a fatal screen, the key script running out, or an
// unexpected failure (which first shows the program-error screen). Returns the exit
// status.
int runProgram(ProgramContext& ctx, const std::function<void(ProgramContext&)>& dialogue);

// Ends the program now with status 0 (the dialogue's Esc at its first question).
[[noreturn]] void EndProgram();

// Program end from the step that restores the directory (step 5) onwards, as the
// program-disk class of the error trap continues it.
int finishProgram(ProgramContext& ctx, int exit_code, int from_step);

}  // namespace frame
