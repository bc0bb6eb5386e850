#pragma once
// Damage for the fuzzer: single bits of a store's file flipped at random, as a
// failing disk or a torn write would, and SQLite's own verdict on the result.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/fuzz/key_scripts.h"

namespace fuzz {

// Flips `count` random bits of `file`, each in a byte of its own; returns the
// byte offsets with the bit flipped ("4096.3" is bit 3 of byte 4096).
std::vector<std::string> flipBits(const std::filesystem::path& file, int count, Rng& rng);

// "ok", or the first line of what `PRAGMA integrity_check` says of the store.
std::string integrityVerdict(const std::filesystem::path& database);

}  // namespace fuzz
