#pragma once
// The work files of a test installation's company directory as the programs see
// them (a check batch, a .TMP file), read through the store's work-file seam: plain
// files on SQLite, rows of the installation's database on PostgreSQL, so a test
// states what a restart finds on either engine.

#include <string>

#include "tests/support/process.h"

namespace testsupport {

bool workFileExists(const Installation& inst, const std::string& name);
// Its records one after the other, byte for byte; "" when it is not there.
std::string workFileBytes(const Installation& inst, const std::string& name);
// Puts `bytes` in place of it, whole, cut into its records.
void putWorkFile(const Installation& inst, const std::string& name, const std::string& bytes);
// Whether a whole replacement of it was left half made beside it. On a server the
// replacement is one transaction, so nothing is ever left beside.
bool replacementLeftBeside(const Installation& inst, const std::string& name);

}  // namespace testsupport
