// The check of a store kept on the server. The server keeps its own pages and
// indexes whole (it checks each page as it reads it when the cluster has data
// checksums); what only the store can check is every row against itself: its
// record against its checksum and each key column against the record's value.

#include <stdexcept>

#include "store/integrity_check.h"
#include "store/layout.h"
#include "store/postgres_database.h"
#include "store/postgres_layout.h"
#include "store/record_checksum.h"

namespace store {

namespace {

// A key value as a line can show it, as the embedded engine's check shows it.
std::string printable(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

void checkFile(PostgresDatabase& db, const PgTable& t, IntegrityReport& report) {
  const FileSpec& spec = t.spec;
  std::string cols = "id, rec, " + tableChecksumColumn();
  for (size_t k = 0; k < spec.keys.size(); ++k) cols += ", " + keyColumn(k);
  pg::Result r;
  if (int st = db.run("SELECT " + cols + " FROM " + t.table + " ORDER BY id", pg::Params(), r); st != 0) {
    report.damages.push_back({spec.name, "table", "", "cannot be read (status " + std::to_string(st) + "): " + r.message()});
    return;
  }
  for (int i = 0; i < r.rows(); ++i) {
    const int64_t row = r.integer(i, 0);
    const std::string_view record = r.bytes(i, 1);
    const std::string name = "record \"" + printable(r.bytes(i, 3)) + "\" (row " + std::to_string(row) + ")";
    if (static_cast<int>(record.size()) != spec.record_length) {
      report.damages.push_back({spec.name, "table", "row " + std::to_string(row),
                                "the record has " + std::to_string(record.size()) + " bytes, not " +
                                    std::to_string(spec.record_length)});
      continue;
    }
    if (r.integer(i, 2) != tableCopyChecksum(record))
      report.damages.push_back({spec.name, "table", name, "the table's copy fails its checksum"});
    for (size_t k = 0; k < spec.keys.size(); ++k)
      if (!spec.keys[k].matches(r.bytes(i, 3 + static_cast<int>(k)), record))
        report.damages.push_back({spec.name, "key " + std::to_string(k), name, "the row's value of the key is not the record's"});
  }
}

}  // namespace

IntegrityReport checkPostgresIntegrity(const Location& where, const std::string& only) {
  int st = 0;
  auto db = PostgresDatabase::open(where, false, st);
  const std::string named = "the record store of " + where.dos_directory + " on the server";
  if (!db) throw std::runtime_error("cannot open " + named + " (status " + std::to_string(st) + ")");
  IntegrityReport report;
  report.store = "schema " + schemaName(where.dos_directory);
  report.layout_version = pg::kLayoutVersion;
  db->setSnapshotReads(true);  // one read-only snapshot: one state of the store, nothing held up
  std::vector<std::string> names = db->fileNames();
  if (!only.empty()) {
    std::erase_if(names, [&](const std::string& n) { return n != only; });
    if (names.empty()) throw std::runtime_error(only + ": not in " + named + " (status 12)");
  }
  for (const std::string& name : names) {
    report.files.push_back(name);
    if (int s = db->enterRead(); s != 0) throw std::runtime_error("cannot read " + named + " (status " + std::to_string(s) + ")");
    int result = 0;
    const PgTable* t = db->table(name, result);
    if (!t) {
      report.damages.push_back({name, "", "", "cannot be opened (status " + std::to_string(result) + ")"});
      continue;
    }
    checkFile(*db, *t, report);
  }
  db->releaseSnapshot();
  return report;
}

}  // namespace store
