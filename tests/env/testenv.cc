/*
 * Makes, copies and drops PostgreSQL databases through libpq for tests, and writes the settings
 * that point a program at one. Callers hold only connection strings: freshDatabase hands one out,
 * and the other functions parse the database name back out of it. Databases are created, copied
 * and dropped over a short-lived maintenance connection, while query connects to the named
 * database itself. Names handed out collect in one process-wide list, which an exit handler works
 * through. Failures surface as std::runtime_error, except in that handler.
 */
#include "tests/env/testenv.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string_view>

namespace testenv {

namespace {

using Connection = std::unique_ptr<PGconn, void (*)(PGconn*)>;
using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
using Options = std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)>;

std::string baseConninfo() {
  const char* base = std::getenv("AP_TEST_PG_CONNINFO");
  if (!base || !*base)
    throw std::runtime_error("AP_TEST_ENGINE=postgresql needs AP_TEST_PG_CONNINFO: scripts/test starts the cluster");
  return base;
}

Options parse(const std::string& conninfo) {
  char* error = nullptr;
  // PQconninfoParse returns null on a malformed string and may leave a message that the caller
  // must free, so the text is copied before PQfreemem. Freeing a null message does nothing.
  Options options(PQconninfoParse(conninfo.c_str(), &error), PQconninfoFree);
  if (!options) {
    const std::string why = error ? error : "cannot be read";
    PQfreemem(error);
    throw std::runtime_error("not a libpq connection string: " + conninfo + ": " + why);
  }
  return options;
}

// A value of a key=value connection string, quoted so that any name reads back whole.
std::string quoted(std::string_view value) {
  // Inside single quotes libpq takes a backslash as the escape, so it and the quote each get one
  // in front: it's becomes 'it\'s'.
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// `conninfo` with its database replaced by `dbname`, in key=value form whatever the
// form it was given in.
std::string withDatabase(const std::string& conninfo, const std::string& dbname) {
  std::string out;
  const Options options = parse(conninfo);
  // The array ends at an entry with a null keyword. Options that were not given have a null value
  // and are left out, so libpq's defaults still apply to them.
  for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
    if (!o->val || std::string_view(o->keyword) == "dbname") continue;
    out += std::string(o->keyword) + "=" + quoted(o->val) + " ";
  }
  return out + "dbname=" + quoted(dbname);
}

std::string databaseOf(const std::string& conninfo) {
  const Options options = parse(conninfo);
  for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
    if (std::string_view(o->keyword) == "dbname" && o->val) return o->val;
  throw std::runtime_error("no dbname in " + conninfo);
}

Connection connect(const std::string& conninfo) {
  Connection c(PQconnectdb(conninfo.c_str()), PQfinish);
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot connect to the test cluster (" + conninfo + "): " + PQerrorMessage(c.get()));
  // "does not exist, skipping" and the like are no news to a test.
  PQsetNoticeProcessor(c.get(), [](void*, const char*) {}, nullptr);
  return c;
}

// A null result, as when the connection is lost, reads as a fatal error status and so throws too.
Result run(PGconn* c, const std::string& sql) {
  Result r(PQexec(c, sql.c_str()), PQclear);
  const ExecStatusType st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error("test cluster: " + sql + ": " + PQresultErrorMessage(r.get()));
  return r;
}

std::string identifier(PGconn* c, const std::string& name) {
  char* quoted_name = PQescapeIdentifier(c, name.data(), name.size());
  if (!quoted_name) throw std::runtime_error(std::string("test cluster: ") + PQerrorMessage(c));
  std::string out = quoted_name;
  PQfreemem(quoted_name);
  return out;
}

// The maintenance connection: the base connection string's own database, never one
// of the databases made or dropped through it.
Connection maintenance() { return connect(baseConninfo()); }

void dropDatabase(PGconn* c, const std::string& name) {
  // IF EXISTS lets callers drop a name that was never created. FORCE ends sessions still open on
  // the database, which would otherwise make the server refuse.
  run(c, "DROP DATABASE IF EXISTS " + identifier(c, name) + " WITH (FORCE)");
}

void copyDatabase(PGconn* c, const std::string& from, const std::string& to) {
  // CREATE DATABASE fails on a name already taken, so the target goes first; if the copy then
  // fails, the target no longer exists.
  dropDatabase(c, to);
  run(c, "CREATE DATABASE " + identifier(c, to) + " TEMPLATE " + identifier(c, from));
}

// The databases this process made, dropped when it ends (a forked child that ends
// normally must not drop its parent's).
struct Made {
  std::mutex mutex;
  pid_t owner = getpid();
  std::vector<std::string> names;
};
Made& made() {
  // Never deleted, so the list is still valid when the exit handler runs.
  static Made* m = [] {
    auto* fresh = new Made;
    std::atexit([] {
      Made& mine = made();
      if (getpid() != mine.owner || mine.names.empty()) return;
      try {
        Connection c = maintenance();
        for (const auto& name : mine.names) {
          dropDatabase(c.get(), name);
          dropDatabase(c.get(), name + "_kept");
        }
      } catch (const std::exception&) {
        // The cluster goes with the run; a database left here is removed with it.
      }
    });
    return fresh;
  }();
  return *m;
}

}  // namespace

bool onPostgres() {
  const char* engine = std::getenv("AP_TEST_ENGINE");
  return engine && std::string_view(engine) == "postgresql";
}

std::string freshDatabase() {
  const std::string base = baseConninfo();
  Made& m = made();
  std::string name;
  {
    // The lock covers reading the list's size and adding to it, so threads get distinct indexes.
    // In process 4321 the first name might be ap_test_4321_0_58213, the second ap_test_4321_1_977.
    std::lock_guard lock(m.mutex);
    std::random_device random;
    name = "ap_test_" + std::to_string(getpid()) + "_" + std::to_string(m.names.size()) + "_" +
           std::to_string(random() % 1000000);
    // Listed before it is created, so no database can exist without being due for dropping.
    m.names.push_back(name);
  }
  Connection c = maintenance();
  run(c.get(), "CREATE DATABASE " + identifier(c.get(), name));
  return withDatabase(base, name);
}

std::string storeSettingsToml() { return onPostgres() ? storeSettingsToml(freshDatabase()) : ""; }

std::string storeSettingsToml(const std::string& conninfo) {
  std::string toml_string = "\"";
  for (char c : conninfo) {
    // The conninfo may already hold backslashes from quoted; doubling them makes the TOML reader
    // give back the same string: 'it\'s' is written 'it\\'s'.
    if (c == '"' || c == '\\') toml_string += '\\';
    toml_string += c;
  }
  return "[store]\nengine = \"postgresql\"\nconninfo = " + toml_string + "\"\n";
}

void keepDatabase(const std::string& conninfo) {
  const std::string name = databaseOf(conninfo);
  Connection c = maintenance();
  copyDatabase(c.get(), name, name + "_kept");
}

void restoreDatabase(const std::string& conninfo) {
  const std::string name = databaseOf(conninfo);
  Connection c = maintenance();
  // The kept copy serves only as the template and stays, so it can be restored repeatedly.
  copyDatabase(c.get(), name + "_kept", name);
}

void copyDatabase(const std::string& from, const std::string& to) {
  Connection c = maintenance();
  copyDatabase(c.get(), databaseOf(from), databaseOf(to));
}

std::vector<std::string> query(const std::string& conninfo, const std::string& sql) {
  Connection c = connect(conninfo);
  Result r = run(c.get(), sql);
  std::vector<std::string> rows;
  // Values are copied out before the result is cleared. An SQL NULL arrives as an empty string,
  // and a statement without rows gives an empty vector.
  for (int i = 0; i < PQntuples(r.get()); ++i) rows.emplace_back(PQgetvalue(r.get(), i, 0));
  return rows;
}

}  // namespace testenv
