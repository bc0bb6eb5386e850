/*
 * Damages a file by flipping single bits in place, and asks SQLite for its verdict on a database.
 * Each flip is returned as offset.bit, so 100.3 means byte 100 changed by the mask 8.
 */
#include "tools/fuzz/bit_flips.h"

#include <sqlite3.h>

#include <fstream>
#include <set>
#include <stdexcept>

namespace fuzz {

std::vector<std::string> flipBits(const std::filesystem::path& file, int count, Rng& rng) {
  const auto size = std::filesystem::file_size(file);
  if (size == 0) throw std::runtime_error(file.string() + ": empty, nothing to flip");
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  std::set<std::uintmax_t> used;
  std::vector<std::string> flipped;
  // Each byte is flipped at most once, so a count above the file size ends when all offsets are
  // used.
  while (static_cast<int>(flipped.size()) < count && used.size() < size) {
    const std::uintmax_t at = rng() % size;
    if (!used.insert(at).second) continue;
    const int bit = static_cast<int>(rng() % 8);
    char byte = 0;
    f.seekg(static_cast<std::streamoff>(at));
    f.get(byte);
    byte = static_cast<char>(byte ^ (1 << bit));
    // The read moved the position on, and a file stream needs a seek between reading and writing.
    f.seekp(static_cast<std::streamoff>(at));
    f.put(byte);
    flipped.push_back(std::to_string(at) + "." + std::to_string(bit));
  }
  if (!f.flush()) throw std::runtime_error(file.string() + ": cannot write the flipped bits");
  return flipped;
}

std::string integrityVerdict(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    verdict = sqlite3_errmsg(db);
  } else {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) != SQLITE_OK) {
      verdict = sqlite3_errmsg(db);
    } else {
      const int rc = sqlite3_step(q);
      // A sound database answers with the row ok; of several problems only the first row is kept.
      verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(q, 0)) : sqlite3_errmsg(db);
    }
    sqlite3_finalize(q);
  }
  // A failed open can still leave a handle to close.
  sqlite3_close_v2(db);
  return verdict;
}

}  // namespace fuzz
