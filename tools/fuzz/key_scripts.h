#pragma once
// Key scripts for the fuzzer: wholly random ones, and the scripts of the
// end-to-end cases with a few keys inserted, dropped or changed, which get past
// the first prompts and so reach the reports and the record writes.

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

using Rng = std::mt19937_64;

// One key of a script as written: a character, "<Name>", "<xNN>", maybe after "~".
using Key = std::string;

// The keys of every "=== keys" section of the case files in `cases` (none when
// the folder is missing).
std::vector<std::vector<Key>> caseScripts(const std::filesystem::path& cases);

Key randomKey(Rng& rng);
std::vector<Key> randomScript(Rng& rng);
std::vector<Key> mutatedScript(const std::vector<Key>& seed, Rng& rng);

// The script as a key-script file: one line of keys.
std::string scriptText(const std::vector<Key>& keys);

}  // namespace fuzz
