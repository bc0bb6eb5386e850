/*
 * Times the record store on a PostgreSQL server against similar work sent straight through libpq.
 * registerServerBenchmarks must run first: it keeps the connection string and record maker in
 * globals, which fixture reads when a benchmark first needs a size. The benchmarks of one size
 * share that fixture, with the store's handle and a second plain connection, so those that write
 * remove or restore what they changed. After the runs printServerTargets looks the times up by
 * benchmark name and prints their ratios against limits.
 */
#include "bench/server_bench.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "records/catalogue.h"
#include "store/database.h"
#include "store/handle.h"
#include "store/layout.h"
#include "store/record_checksum.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// The handle is opened on *db and declared after it: members are destroyed in reverse order, so
// the handle goes first.
struct ServerFixture {
  std::unique_ptr<store::Database> db;
  store::Handle handle;
  PGconn* raw = nullptr;  // a second connection for the direct statements
  std::string table;
  long size = 0;
};

std::string g_conninfo;
RecordMaker g_maker;
std::map<long, std::unique_ptr<ServerFixture>> g_fixtures;

// The DOS directory of the store of `size` vouchers: kept on the server between
// runs, so a later run reuses it.
std::string directoryOf(long size) { return "C:\\BENCH\\V" + std::to_string(size); }

ServerFixture& fixture(long size) {
  auto& f = g_fixtures[size];
  if (f) return *f;
  f = std::make_unique<ServerFixture>();
  f->size = size;
  const fs::path dir = fs::temp_directory_path();
  int st = 0;
  f->db = store::Database::open(store::Location{store::kServerEngine, g_conninfo, dir, directoryOf(size)}, true, st);
  if (!f->db) throw std::runtime_error("cannot open the server store (status " + std::to_string(st) + ")");
  // The load runs only when the server has no INVOICE file in this directory; otherwise the
  // records of an earlier run are used as they are.
  if (!f->db->describe("INVOICE")) {
    f->db->createFile(records::findRecordFile("INVOICE")->fileSpec());
    f->handle.open(*f->db, "INVOICE");
    std::string none;
    // One transaction around the load makes it a single commit instead of one for each voucher.
    f->handle.call(store::Op::BeginTransaction, none, none, 0);
    // Vouchers 0 to size - 1 are the range the Get Equal benchmarks draw their keys from.
    for (long n = 0; n < size; ++n) {
      std::string rec = g_maker.record(n), key;
      f->handle.call(store::Op::Insert, rec, key, 0);
    }
    f->handle.call(store::Op::EndTransaction, none, none, 0);
  } else {
    f->handle.open(*f->db, "INVOICE");
  }
  f->raw = PQconnectdb(g_conninfo.c_str());
  // The colon, backslashes and capitals of the directory need the double quotes: size 10000 gives
  // "C:\BENCH\V10000"."f_INVOICE".
  std::string schema = "\"" + directoryOf(size) + "\"";
  f->table = schema + ".\"f_INVOICE\"";
  // Fresh planner statistics, and no dead rows left from an earlier run's deletes, before anything
  // is timed.
  PQclear(PQexec(f->raw, ("VACUUM ANALYZE " + f->table).c_str()));
  return *f;
}

void exec(PGconn* c, const char* sql) { PQclear(PQexec(c, sql)); }

void StoreWalk(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  f.db->setSnapshotReads(true);
  std::string data(120, ' '), key;
  long rows = 0;
  for (auto _ : state) {
    for (int st = f.handle.call(store::Op::GetFirst, data, key, 0); st == 0;
         st = f.handle.call(store::Op::GetNext, data, key, 0))
      ++rows;
    // Ends the pass's snapshot inside the timed loop, as DirectWalk's ROLLBACK does, so each pass
    // pays for its own.
    f.db->releaseSnapshot();
  }
  f.db->setSnapshotReads(false);
  // rows runs on over all passes: 10 passes over 10000 records report 100000 items.
  state.SetItemsProcessed(rows);
}

// The same walk written directly against libpq: a keyset condition on key 0, the
// store's batch sizes, inside one read-only snapshot.
void DirectWalk(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  // The loop below reads the result by position: rec is column 1 and k0 column 2.
  const std::string sql = "SELECT id, rec, k0, " + store::tableChecksumColumn() + " FROM " + f.table +
                          " WHERE k0 > $1 ORDER BY k0 LIMIT $2";
  // Prepared names belong to a connection, and each size has its own, so the name can be the same
  // for every size.
  PQclear(PQprepare(f.raw, "walk", sql.c_str(), 2, nullptr));
  long rows = 0;
  std::string data;
  for (auto _ : state) {
    exec(f.raw, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    std::string last;  // before every key
    // Batches double from 16 to 1024 and a short one ends the walk: 10000 records take 16 to 512
    // (1008 rows), eight batches of 1024 (9200 so far), then 800, in 15 queries.
    int batch = 16;
    for (;;) {
      const std::string limit = std::to_string(batch);
      const char* values[] = {last.data(), limit.c_str()};
      // The key goes as binary and needs its length; the limit is text, for which libpq ignores
      // the length.
      const int lengths[] = {static_cast<int>(last.size()), 0};
      const int formats[] = {1, 0};
      PGresult* r = PQexecPrepared(f.raw, "walk", 2, values, lengths, formats, 1);
      const int n = PQntuples(r);
      for (int i = 0; i < n; ++i) {
        data.assign(PQgetvalue(r, i, 1), static_cast<size_t>(PQgetlength(r, i, 1)));
        ++rows;
      }
      // The next batch starts strictly after this key, which skips no record because key 0 is
      // unique. It is copied before PQclear frees the result it points into.
      if (n > 0) last.assign(PQgetvalue(r, n - 1, 2), static_cast<size_t>(PQgetlength(r, n - 1, 2)));
      PQclear(r);
      if (n < batch) break;
      batch = std::min(batch * 2, 1024);
    }
    exec(f.raw, "ROLLBACK");
  }
  state.SetItemsProcessed(rows);
}

void StoreGetEqual(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  f.db->setSnapshotReads(true);
  // The same seed as in DirectGetEqual, so both look up the same vouchers in the same order.
  std::mt19937 rng(1);
  std::string data(120, ' ');
  for (auto _ : state) {
    std::string key = g_maker.voucher_no(static_cast<long>(rng() % static_cast<unsigned>(f.size)));
    if (f.handle.call(store::Op::GetEqual, data, key, 0) != 0) state.SkipWithError("not found");
  }
  f.db->setSnapshotReads(false);
}

void DirectGetEqual(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  PQclear(PQprepare(f.raw, "equal", ("SELECT rec FROM " + f.table + " WHERE k0 = $1").c_str(), 1, nullptr));
  // BEGIN and ROLLBACK stand outside the timed loop, which leaves one round trip for each lookup.
  exec(f.raw, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  std::mt19937 rng(1);
  std::string data;
  for (auto _ : state) {
    std::string key = g_maker.voucher_no(static_cast<long>(rng() % static_cast<unsigned>(f.size)));
    const char* values[] = {key.data()};
    const int lengths[] = {static_cast<int>(key.size())};
    const int formats[] = {1};
    PGresult* r = PQexecPrepared(f.raw, "equal", 1, values, lengths, formats, 1);
    if (PQntuples(r) != 1) state.SkipWithError("not found");
    else data.assign(PQgetvalue(r, 0, 0), static_cast<size_t>(PQgetlength(r, 0, 0)));
    PQclear(r);
  }
  exec(f.raw, "ROLLBACK");
}

// Durable single-call Inserts of new vouchers past the loaded ones, deleted again
// after the run in one statement.
void StoreInsert(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  long n = 2000000;
  for (auto _ : state) {
    std::string rec = g_maker.record(n++), key;
    // Puts an X in place of the number's first digit, keeping six bytes. The first pass makes
    // record 2000000, n becomes 2000001, its voucher number is 000001 and the key X00001, which no
    // loaded all-digit number can equal.
    rec.replace(5, 6, "X" + g_maker.voucher_no(n).substr(1));
    if (f.handle.call(store::Op::Insert, rec, key, 0) != 0) state.SkipWithError("insert failed");
  }
  exec(f.raw, ("DELETE FROM " + f.table + " WHERE k0 >= 'X'::bytea AND k0 < 'Y'::bytea").c_str());
}

// Durable single-call Updates of one voucher from its position, a byte outside
// every key changed each time, so each call writes.
void StoreUpdate(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  std::string data(120, ' '), key = g_maker.voucher_no(state.range(0) / 2);
  // This lookup sets the position the Updates below work from.
  if (f.handle.call(store::Op::GetEqual, data, key, 0) != 0) {
    state.SkipWithError("not found");
    return;
  }
  const size_t at = data.size() - 1;
  const char was = data[at];
  long n = 0;
  for (auto _ : state) {
    // Alternates a and b, so one call's record differs from the one before it.
    data[at] = static_cast<char>('a' + n++ % 2);
    if (f.handle.call(store::Op::Update, data, key, 0) != 0) state.SkipWithError("update failed");
  }
  // Restores the stored byte, as the other benchmarks of this size read the same table.
  data[at] = was;
  f.handle.call(store::Op::Update, data, key, 0);
}

// One durable commit round trip: an autocommitted prepared insert of the same row.
void DirectInsert(benchmark::State& state) {
  ServerFixture& f = fixture(state.range(0));
  // Every key column gets the row's own value and every sequence its id, so no
  // unique key repeats.
  const store::FileSpec spec = records::findRecordFile("INVOICE")->fileSpec();
  std::string names = "id, rec, " + store::tableChecksumColumn(), params = "$1, $2, 0";
  // Names and values grow in step. A unique key followed by one with duplicates gives the values
  // $1, $2, 0, $3, $3, $1.
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    names += ", " + store::keyColumn(k);
    params += ", $3";
    if (spec.keys[k].duplicates) {
      names += ", " + store::seqColumn(k);
      params += ", $1";
    }
  }
  PQclear(PQprepare(f.raw, "insert", ("INSERT INTO " + f.table + " (" + names + ") VALUES (" + params + ")").c_str(), 3,
                    nullptr));
  long n = 3000000;
  for (auto _ : state) {
    // n moves on after the id is taken: the first row has id 3000000 and key Y3000001, outside the
    // X range StoreInsert deletes.
    const std::string id = std::to_string(n++), rec = g_maker.record(n), key = "Y" + std::to_string(n);
    const char* values[] = {id.c_str(), rec.data(), key.data()};
    const int lengths[] = {0, static_cast<int>(rec.size()), static_cast<int>(key.size())};
    const int formats[] = {0, 1, 1};
    PGresult* r = PQexecPrepared(f.raw, "insert", 3, values, lengths, formats, 1);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
  }
  // Cleans up by id, so the ids of the store's own records have to stay below 3000000.
  exec(f.raw, ("DELETE FROM " + f.table + " WHERE id >= 3000000").c_str());
}

}  // namespace

void registerServerBenchmarks(const std::vector<long>& sizes, const std::string& conninfo, RecordMaker maker) {
  g_conninfo = conninfo;
  g_maker = std::move(maker);
  for (long size : sizes) {
    // Sizes above 100000 get 2 walks; 100000 itself still gets 10.
    const int walks = size > 100000 ? 2 : 10;
    // Name and Arg form the key printServerTargets asks for, such as ServerStoreWalk/10000, so a
    // rename has to be made in both places.
    benchmark::RegisterBenchmark("ServerStoreWalk", StoreWalk)->Arg(size)->Unit(benchmark::kMillisecond)->Iterations(walks);
    benchmark::RegisterBenchmark("ServerDirectWalk", DirectWalk)->Arg(size)->Unit(benchmark::kMillisecond)->Iterations(walks);
    benchmark::RegisterBenchmark("ServerStoreGetEqual", StoreGetEqual)->Arg(size)->Iterations(2000);
    benchmark::RegisterBenchmark("ServerDirectGetEqual", DirectGetEqual)->Arg(size)->Iterations(2000);
    benchmark::RegisterBenchmark("ServerStoreInsert", StoreInsert)->Arg(size)->Unit(benchmark::kMicrosecond)->Iterations(500);
    benchmark::RegisterBenchmark("ServerStoreUpdate", StoreUpdate)->Arg(size)->Unit(benchmark::kMicrosecond)->Iterations(500);
    benchmark::RegisterBenchmark("ServerDirectInsert", DirectInsert)->Arg(size)->Unit(benchmark::kMicrosecond)->Iterations(500);
  }
}

void printServerTargets(long size, const std::function<double(const std::string&)>& seconds) {
  const std::string at = "/" + std::to_string(size);
  // Gives -1 when either time is missing, which line prints as not measured; a zero divisor is
  // caught the same way.
  auto ratio = [&](const char* a, const char* b) {
    const double x = seconds(a + at), y = seconds(b + at);
    return x < 0 || y <= 0 ? -1.0 : x / y;
  };
  // AP_BENCH_ROWS=1 adds one tab-separated line per target for bench/run's table.
  const bool rows = std::getenv("AP_BENCH_ROWS") != nullptr;
  // A value equal to the limit is met: 30 ms against 15 ms gives 2.00, which passes a limit of 2.
  auto line = [&](const char* what, double value, double limit, const char* unit) {
    const char* verdict = value < 0 ? "not measured" : value <= limit ? "met" : "NOT MET";
    std::printf("  %-44s %8.2f %-10s (at most %.0f) %s\n", what, value, unit, limit, verdict);
    if (rows) std::printf("row\tserver: %s\t%ld\t%.2f\t%s\t%s\n", what, size, value, unit, verdict);
  };
  std::printf("\nserver targets at %ld records\n", size);
  // StoreScanKey0 comes from the embedded SQLite benchmarks, so this ratio needs both halves run
  // at the same size.
  line("Get Next on the server / on SQLite", ratio("ServerStoreWalk", "StoreScanKey0"), 3, "x");
  line("Get Next / direct libpq keyset walk", ratio("ServerStoreWalk", "ServerDirectWalk"), 2, "x");
  line("Get Equal / direct prepared lookup", ratio("ServerStoreGetEqual", "ServerDirectGetEqual"), 2, "x");
  line("durable Insert / one commit round trip", ratio("ServerStoreInsert", "ServerDirectInsert"), 1, "x");
  // Update is also divided by the direct insert, which stands for one commit round trip.
  line("durable Update / one commit round trip", ratio("ServerStoreUpdate", "ServerDirectInsert"), 1, "x");
}

}  // namespace bench
