#pragma once
// The administrator's check of one directory's store, whole: the engine's own
// check of its files, every copy of every record against its checksum, and every
// index against the table, entry by entry. It reads inside one read transaction,
// so programs may go on working meanwhile and what it compares is one state of the
// store; it writes nothing (a store of an earlier layout is checked as it is).

#include <filesystem>
#include <string>
#include <vector>

#include "store/location.h"

namespace store {

// One fault found: where (the record file, "table" or "key N", and the record as
// its key 0 value and row) and what. Fields the fault has no part of are empty.
struct Damage {
  std::string file;
  std::string where;
  std::string record;
  std::string what;
};

struct IntegrityReport {
  std::string store;             // what the lines name: the database file, or the server's schema
  bool copies_have_checksums = true;  // false for a store of a layout before the checksums
  int layout_version = 0;        // of the engine that keeps the store
  std::vector<std::string> files;  // the record files checked
  std::vector<Damage> damages;
};

// Checks the store at `where`, every record file of it or only `only`. Throws
// std::runtime_error when there is no store to check, or no such file in it.
IntegrityReport checkIntegrity(const Location& where, const std::string& only = "");

// The same for each engine.
IntegrityReport checkSqliteIntegrity(const std::filesystem::path& directory, const std::string& only);
IntegrityReport checkPostgresIntegrity(const Location& where, const std::string& only);

}  // namespace store
