#pragma once
// The engine a test run keeps its record files on. scripts/test runs the whole
// suite twice: on SQLite files, and with AP_TEST_ENGINE=postgresql on a throwaway
// PostgreSQL cluster whose libpq connection string (naming any database of it) is in
// AP_TEST_PG_CONNINFO. Every installation a test makes takes its [store] table from
// here, so the same tests prove the same behaviour on both engines.

#include <string>
#include <vector>

namespace testenv {

// True when this run keeps the record files on the PostgreSQL cluster.
bool onPostgres();

// A new, empty database on the run's cluster and a libpq connection string for it.
// The databases a test process makes are dropped when it ends. Throws
// std::runtime_error when the run has no cluster or the database cannot be made.
std::string freshDatabase();

// The [store] table of a settings file for a fresh database of this run: "" on
// SQLite, where the store needs no settings.
std::string storeSettingsToml();
// The [store] table for the database `conninfo` names (from freshDatabase).
std::string storeSettingsToml(const std::string& conninfo);

// Keeps a copy of the database `conninfo` names as it stands now, and later puts
// that copy back under the database's own name (the connection string stays valid),
// so one set-up serves each run of a walk over write points. No program may be
// connected to it at either moment; a connection left by a killed program is ended.
void keepDatabase(const std::string& conninfo);
void restoreDatabase(const std::string& conninfo);
// Makes the database `to` names a copy of the one `from` names, under its own name.
void copyDatabase(const std::string& from, const std::string& to);

// Runs one SQL statement on the database `conninfo` names and returns the first
// column of its rows, for tests that look at the server itself (pg_stat_activity).
std::vector<std::string> query(const std::string& conninfo, const std::string& sql);

}  // namespace testenv
