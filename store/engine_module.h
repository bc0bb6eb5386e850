#pragma once
// The parts of the system an installation may not use (the server engine, the PDF
// printer) are modules of their own, each with the libraries it needs, loaded the
// first time a program asks for them: a company on the embedded engine printing to
// disk files never loads a database client or a PDF library at start-up.
//
// A module lives in lib/accounts-payable/ beside the folder of the program that
// loads it (bin/), in the build tree as in an installed tree. A program built with
// a module's code in it (a test of that code) uses its own copy instead.

#include <string>

namespace store {

// The entry `entry` of module `module` (a file name without ".so"), loading the
// module when it is not loaded yet; `what` names it in the message of the
// std::runtime_error thrown when the module or a library it needs cannot be loaded.
void* moduleEntry(const std::string& module, const char* entry, const std::string& what);

}  // namespace store
