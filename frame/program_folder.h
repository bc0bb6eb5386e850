#pragma once
// Where the system's programs are: the folder of this program's own file, beside
// which every other program of the system is built.

#include <filesystem>

namespace frame {

// Empty when the running program's file cannot be found.
std::filesystem::path ProgramFolder();

}  // namespace frame
