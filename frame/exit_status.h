#pragma once
// The exit statuses of the programs, and the one way to leave a program early:
// throwing EndOfProgram unwinds to the program's main, where program end runs once.
//   0  normal end
//   1  ended through a fatal error screen (record manager, directory, program error)
//   2  the settings or the terminal could not be used (one line on standard error)
//   3  the key script ran out while the program waited for a key
// A chain of programs exits with the status of the last one.

namespace frame {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitSettings = 2;
inline constexpr int kExitScriptExhausted = 3;

// Thrown to leave the program through program end with this exit status.
struct EndOfProgram {
  int exit_code = kExitNormal;
};

}  // namespace frame
