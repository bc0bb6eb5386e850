/*
 * Looks for damage in a record store, or in one record file of it, and gathers what it finds into
 * an IntegrityReport; the statements it runs only read. checkSqliteIntegrity opens a connection of
 * its own, holds one transaction, reads the layout version and the catalogue, and hands both to a
 * Checker. SQLite's own check runs first. Then, for each record file, the table is read without
 * its indexes, and each index is walked and compared with the rows it names. The layout version
 * must be in the report before a file is checked, since it decides how long a stored copy is and
 * where its checksum lies.
 */
#include "store/integrity_check.h"

#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>

#include "store/key_spec.h"
#include "store/layout.h"
#include "store/record_checksum.h"
#include "store/sqlite_database.h"
#include "store/statement.h"

namespace store {

namespace {

// A key value as a line can show it: trailing blanks dropped, bytes that are no
// printable character shown as '?'.
std::string printable(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// A record as the administrator finds it: by the key 0 value the store filed it
// under (the row's own column, which a damaged record's bytes may contradict) and
// its row.
std::string recordName(std::string_view key0, int64_t row) {
  return "record \"" + printable(key0) + "\" (row " + std::to_string(row) + ")";
}

// Names a row for which no key 0 value is at hand.
std::string rowName(int64_t row) { return "row " + std::to_string(row); }

std::string keyName(size_t k) { return "key " + std::to_string(k); }

// Checks one record file at a time, adding to the caller's report. It keeps references to the
// connection and the report, so both must outlive it, and it asks the report for the layout
// version at each use.
class Checker {
 public:
  Checker(sqlite3* db, IntegrityReport& report) : db_(db), report_(report) {}

  // SQLite's own check, each line it gives as it gives it, with the record file,
  // the key and the record it names when it names an index of ours and a row.
  void engineCheck(const std::string& only, const std::vector<FileSpec>& files) {
    // An empty `only` checks the whole database; a name limits the check to that file's table and
    // its indexes.
    const std::string sql = only.empty() ? "PRAGMA integrity_check" : "PRAGMA integrity_check('f_" + only + "')";
    Statement q(db_, sql);
    // All lines are read and the statement is reset before any is looked up, so the queries of
    // engineDamage run after the check has finished. An intact database gives the single line
    // "ok".
    std::vector<std::string> lines;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) lines.emplace_back(q.columnBlob(0));
    if (rc != SQLITE_DONE) report_.damages.push_back({only, "", "", "SQLite's own check cannot run: " + error()});
    q.reset();
    for (const std::string& line : lines)
      if (line != "ok") report_.damages.push_back(engineDamage(line, files));
  }

  // The table goes first: its row count and the rows it puts in damaged_rows_ are what index()
  // compares against. Row ids mean something only within one table, hence the clearing for each
  // file.
  void file(const FileSpec& spec) {
    spec_ = &spec;
    damaged_rows_.clear();
    const long rows = table();
    for (size_t k = 0; k < spec.keys.size(); ++k) index(k, rows);
  }

 private:
  // SQLite keeps only the latest message of a connection, so this must be asked before another
  // statement runs on it.
  std::string error() const { return sqlite3_errmsg(db_); }
  bool checksums() const { return hasChecksums(report_.layout_version); }
  bool storedCopies() const { return hasStoredCopies(report_.layout_version); }
  size_t sequenceCount() const {
    size_t n = 0;
    for (const KeySpec& ks : spec_->keys) n += ks.duplicates;
    return n;
  }
  // The place of duplicate key k's sequence in a stored copy.
  size_t slot(size_t k) const {
    // Counts the duplicate keys before k, as a unique key has no sequence in the copy. With key 0
    // unique and keys 1 and 2 duplicate, key 1 has place 0 and key 2 place 1. Meaningful only for
    // a duplicate key.
    size_t n = 0;
    for (size_t j = 0; j < k; ++j) n += spec_->keys[j].duplicates;
    return n;
  }
  size_t recordLength() const { return static_cast<size_t>(spec_->record_length); }
  // The copy's length as this layout stores it.
  size_t copyLength() const {
    return storedCopies() ? storedCopyLength(report_.layout_version, recordLength(), sequenceCount()) : recordLength();
  }
  // Whether the index of key k carries the record (every duplicate key's since layout 1).
  bool carries(size_t k) const { return spec_->keys[k].duplicates && report_.layout_version >= 1; }

  void damage(std::string where, std::string record, std::string what) {
    report_.damages.push_back({spec_->name, std::move(where), std::move(record), std::move(what)});
  }

  // "row 3 missing from index i_INVOICE_1", "wrong # of entries in index
  // i_INVOICE_1" and the like: the index's record file and key, and the row's record.
  Damage engineDamage(const std::string& line, const std::vector<FileSpec>& files) {
    // A line that names no known index keeps its text and leaves the other fields empty.
    Damage d{"", "", "", "SQLite's own check: " + line};
    for (const FileSpec& spec : files)
      for (size_t k = 0; k < spec.keys.size(); ++k) {
        const std::string index = "i_" + spec.name + "_" + std::to_string(k);
        const size_t at = line.find(index);
        // The index name must end the line, or key 1 would claim the lines of key 10: in "row 3
        // missing from index i_INVOICE_10" the name i_INVOICE_1 starts at 25 and ends at 36, but
        // the line is 37 long.
        if (at == std::string::npos || at + index.size() != line.size()) continue;
        d.file = spec.name;
        d.where = keyName(k);
        long long row = 0;
        if (std::sscanf(line.c_str(), "row %lld missing from index", &row) == 1) {
          // The record is looked up in the table itself, since the index is what the line
          // complains of. If the row is not found there, its number has to do.
          Statement q(db_, "SELECT " + keyColumn(0) + " FROM " + tableName(spec.name) + " NOT INDEXED WHERE id = ?1");
          q.bindInt(1, row);
          d.record = q.step() == SQLITE_ROW ? recordName(q.columnBlob(0), row) : rowName(row);
        }
      }
    return d;
  }

  // The table's own rows, read without any index; returns how many it has.
  long table() {
    std::string cols = "id, rec";
    for (size_t k = 0; k < spec_->keys.size(); ++k) cols += ", " + keyColumn(k);
    for (size_t k = 0; k < spec_->keys.size(); ++k)
      if (spec_->keys[k].duplicates) cols += ", " + seqColumn(k);
    if (checksums()) cols += ", " + tableChecksumColumn();
    Statement q(db_, "SELECT " + cols + " FROM " + tableName(spec_->name) + " NOT INDEXED");
    const int keys = static_cast<int>(spec_->keys.size());
    long rows = 0;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
      ++rows;
      const int64_t row = q.columnInt(0);
      const std::string_view copy = q.columnBlob(1);
      // The checks below cut the record out of the copy at fixed places, so a copy of another
      // length goes no further. Its row is already counted, as its index entries are counted too.
      if (copy.size() != copyLength()) {
        damage("table", rowName(row), "the record has " + std::to_string(copy.size()) + " bytes, not " +
                                          std::to_string(copyLength()));
        continue;
      }
      const std::string_view record = copy.substr(0, recordLength());
      const std::string name = recordName(q.columnBlob(2), row);
      const bool fails = storedCopies() ? !storedCopyHolds(report_.layout_version, copy, recordLength(), sequenceCount())
                                        : checksums() && q.columnInt(2 + keys + static_cast<int>(sequenceCount())) !=
                                                             tableCopyChecksum(record);
      if (fails) {
        damage("table", name, "the table's copy fails its checksum");
        // Remembered so that index() does not report the same damage again as a difference between
        // the copies.
        damaged_rows_.insert(row);
      }
      // Key values start at column 2 and the sequences follow them, one for each duplicate key.
      // With three keys, the last two duplicate, the values are in columns 2 to 4 and the
      // sequences in 5 and 6, so seq_col moves on only past a duplicate key.
      int seq_col = 2 + keys;
      for (size_t k = 0; k < spec_->keys.size(); ++k) {
        if (!spec_->keys[k].matches(q.columnBlob(2 + static_cast<int>(k)), record))
          damage(keyName(k), name, "the row's value of the key is not the record's");
        if (spec_->keys[k].duplicates && storedCopies() && !fails &&
            q.columnInt(seq_col) != storedSequence(copy, recordLength(), slot(k)))
          damage(keyName(k), name, "the row's sequence of the key is not its copy's");
        seq_col += spec_->keys[k].duplicates;
      }
    }
    if (rc != SQLITE_DONE) damage("table", "", "cannot be read to the end (status 2): " + error());
    return rows;
  }

  // Every entry of the index of key k, in the index's order, against the row it names.
  void index(size_t k, long rows) {
    const KeySpec& ks = spec_->keys[k];
    const std::string kc = keyColumn(k), sc = seqColumn(k);
    std::string cols = "id, " + kc;
    if (ks.duplicates) cols += ", " + sc;
    if (carries(k)) cols += ", rec";
    if (carries(k) && checksums() && !storedCopies()) cols += ", " + indexChecksumColumn(k);
    const std::string table = tableName(spec_->name);
    // INDEXED BY makes SQLite use this index or refuse the statement, so the walk can't quietly
    // fall back to the table. `row_of` then fetches the same row from the table by its id, for the
    // comparison.
    Statement entries(db_, "SELECT " + cols + " FROM " + table + " INDEXED BY " + indexName(spec_->name, k) +
                               " ORDER BY " + kc + (ks.duplicates ? ", " + sc : ""));
    Statement row_of(db_, "SELECT rec, " + keyColumn(0) + ", " + kc + (ks.duplicates ? ", " + sc : "") + " FROM " +
                              table + " NOT INDEXED WHERE id = ?1");
    long count = 0;
    int rc;
    while ((rc = entries.step()) == SQLITE_ROW) {
      ++count;
      const int64_t row = entries.columnInt(0);
      const std::string_view key = entries.columnBlob(1);
      const int64_t seq = ks.duplicates ? entries.columnInt(2) : 0;
      // Only a duplicate key's index carries the record, so a copy is read from column 3, after
      // id, key and sequence, and a checksum column of its own is column 4.
      const int rec_col = ks.duplicates ? 3 : 2;
      std::optional<std::string> copy;
      if (carries(k)) copy = std::string(entries.columnBlob(rec_col));
      row_of.bindInt(1, row);
      const int found = row_of.step();
      std::optional<std::string> stored;
      // The name comes from the best source left: the table's key 0 value, else the entry's own
      // value when this is key 0, else key 0 taken from a copy of the right length, else the row
      // number.
      std::string name = rowName(row);
      if (found == SQLITE_ROW) {
        stored = std::string(row_of.columnBlob(0));
        name = recordName(row_of.columnBlob(1), row);
      } else if (k == 0) {
        name = recordName(key, row);
      } else if (copy && copy->size() == copyLength()) {
        name = recordName(spec_->keys[0].extract(*copy), row);
      }
      // Worked out before the reset, because the views into row_of's columns end with it; `stored`
      // is a string of its own for the same reason.
      const bool row_filed_alike = found == SQLITE_ROW && row_of.columnBlob(2) == key &&
                                   (!ks.duplicates || row_of.columnInt(3) == seq);
      row_of.reset();
      // A copy found damaged is named once, by what shows it first: its checksum.
      bool copy_damaged = false;
      if (copy) {
        if (storedCopies())
          copy_damaged = copy->size() == copyLength() && !storedCopyHolds(report_.layout_version, *copy, recordLength(), sequenceCount());
        else
          copy_damaged = checksums() && entries.columnInt(rec_col + 1) != indexCopyChecksumIn(report_.layout_version, *copy, key, seq);
        if (copy_damaged) damage(keyName(k), name, "the index's copy fails its checksum");
        else if (copy->size() != copyLength() || !ks.matches(key, *copy) ||
                 (storedCopies() && seq != storedSequence(*copy, recordLength(), slot(k))))
          damage(keyName(k), name, "the index's copy is filed under another key than its own");
      }
      // The entry is already counted, but without a row there is nothing to compare it with.
      if (found != SQLITE_ROW) {
        damage(keyName(k), name, found == SQLITE_DONE ? "the index has an entry for a row the table lacks"
                                                      : "the row of an index entry cannot be read: " + error());
        continue;
      }
      if (!row_filed_alike) damage(keyName(k), name, "the index files the record under another key than the table");
      // Reported only when neither copy has failed its checksum, so one damaged copy does not give
      // a second line here.
      if (copy && *copy != *stored && !copy_damaged && !damaged_rows_.count(row))
        damage(keyName(k), name, "the index's copy differs from the table's");
      // An index without copies has only its key value to test, against the table's record.
      if (!copy && !(stored->size() == copyLength() && ks.matches(key, *stored)))
        damage(keyName(k), name, "the index files the record under another key than its own");
    }
    if (rc != SQLITE_DONE) {
      damage(keyName(k), "", "the index cannot be read to the end (status 2): " + error());
      // A walk cut short has too low a count, which would give a false mismatch below.
      return;
    }
    // The walk sees only entries that exist. A row without an entry shows up here, for example as
    // 9 entries for 10 records.
    if (count != rows)
      damage(keyName(k), "", "the index has " + std::to_string(count) + " entries for the table's " +
                                 std::to_string(rows) + " records");
  }

  sqlite3* db_;
  IntegrityReport& report_;
  // The file being checked, owned by the caller of file(); null until the first call.
  const FileSpec* spec_ = nullptr;
  std::set<int64_t> damaged_rows_;  // rows whose table copy failed its checksum
};

std::vector<FileSpec> catalogue(sqlite3* db) {
  Statement q(db, "SELECT name, record_length, keys FROM _files ORDER BY name");
  std::vector<FileSpec> files;
  int rc;
  while ((rc = q.step()) == SQLITE_ROW) {
    FileSpec spec;
    spec.name = std::string(q.columnBlob(0));
    spec.record_length = static_cast<int>(q.columnInt(1));
    spec.keys = decodeKeys(q.columnBlob(2));
    files.push_back(std::move(spec));
  }
  // A list cut short would pass for a complete one and leave files unchecked without a word, so it
  // is refused as a whole.
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("cannot read the catalogue: ") + sqlite3_errmsg(db));
  return files;
}

}  // namespace

// Damage goes into the report. An exception means the check could not be made: no store, a
// database that can't be opened or read, or an `only` that the catalogue does not list.
IntegrityReport checkSqliteIntegrity(const std::filesystem::path& directory, const std::string& only) {
  const auto path = directory / kDatabaseFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw std::runtime_error("no record store in " + directory.string());
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing database is not made. SQLite can hand back a connection
  // even when opening fails, so it is closed on that path too, after its message has been copied.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string error = sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open " + path.string() + ": " + error);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  IntegrityReport report;
  report.store = (directory / kDatabaseFileName).string();
  try {
    // One read transaction, held to the end: one state of the store.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("cannot read: ") + sqlite3_errmsg(db));
    {
      // BEGIN alone takes no snapshot; the first read after it does. The version is read inside
      // the transaction so that it belongs to the same state as the records.
      Statement version(db, "PRAGMA user_version");
      if (version.step() == SQLITE_ROW) report.layout_version = static_cast<int>(version.columnInt(0));
      report.copies_have_checksums = hasChecksums(report.layout_version);
    }
    Checker checker(db, report);
    std::vector<FileSpec> files;
    try {
      files = catalogue(db);
    } catch (const std::exception& e) {
      // An unreadable catalogue is damage too. `files` stays empty, so no record file is checked
      // one by one, but SQLite's own check still runs.
      report.damages.push_back({"", "", "", e.what()});
    }
    if (!only.empty()) {
      std::erase_if(files, [&](const FileSpec& f) { return f.name != only; });
      // With damage already reported the catalogue could not be read, so a missing name proves
      // nothing and status 12 is not given.
      if (files.empty() && report.damages.empty())
        throw std::runtime_error(only + ": not in the record store in " + directory.string() + " (status 12)");
    }
    checker.engineCheck(only, files);
    for (const FileSpec& spec : files) {
      // Listed before its check, so a file whose check throws is still named; the loop then goes
      // on with the next file.
      report.files.push_back(spec.name);
      try {
        checker.file(spec);
      } catch (const std::exception& e) {  // a statement SQLite cannot prepare on a damaged schema
        report.damages.push_back({spec.name, "", "", e.what()});
      }
    }
  } catch (...) {
    // Statements made inside the try block are finalized by now, so the connection can close at
    // once.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    throw;
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return report;
}

}  // namespace store
