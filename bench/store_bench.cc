// The record store beside the same work done directly with SQLite prepared
// statements on the same database: Get Equal beside a prepared lookup inside one
// read transaction, a full Get Next scan on the unique key 0 and on a key with
// duplicates beside one streaming statement over the same index, and durable
// single-call Insert and Update beside one fdatasync on the same disk, their syncs
// and the bytes they write counted call by call (bench/counting_vfs.h). The store
// reads from one snapshot, as a report does. The direct scans are also measured
// with the database file mapped into memory, in the table's own order, and on the
// duplicate key through an index of only the key and the row (the earlier layout,
// where each record is a lookup in the table), to show what each connection
// setting or layout gives. Prints the ratios, the scans a record and the targets.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

#include "bench/counting_vfs.h"
#include "records/catalogue.h"
#include "bench/server_bench.h"
#include "records/voucher_layouts.h"
#include "store/handle.h"
#include "store/sqlite_database.h"
#include "store/layout.h"

namespace {

namespace fs = std::filesystem;

// Six digits, unique for up to a million vouchers.
std::string voucherNo(long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06ld", n % 1000000);
  return buf;
}

std::string makeRecord(long n, unsigned salt) {
  std::string rec = records::kInvoiceLayout.blankRecord();
  char vendor[8];
  std::snprintf(vendor, sizeof vendor, "%05ld", (n * 7919) % 997);
  rec.replace(0, 5, vendor);
  rec.replace(5, 6, voucherNo(n));
  char check[8];
  std::snprintf(check, sizeof check, "%06ld", (n / 3) % 1000000);
  rec.replace(64, 6, check);
  rec[100] = static_cast<char>('A' + salt % 26);  // changes the record without touching its keys
  return rec;
}

struct Fixture {
  fs::path dir;
  std::unique_ptr<store::SqliteDatabase> db;
  store::Handle handle;
  sqlite3* raw = nullptr;  // a second connection for the direct statements
  sqlite3* raw_mapped = nullptr;
  long size = 0;
};

std::map<long, std::unique_ptr<Fixture>> g_fixtures;

Fixture& fixture(long size) {
  auto& f = g_fixtures[size];
  if (f) return *f;
  f = std::make_unique<Fixture>();
  f->size = size;
  f->dir = fs::temp_directory_path() / ("ap-bench-" + std::to_string(getpid()) + "-" + std::to_string(size));
  fs::create_directories(f->dir);
  // AP_BENCH_CACHE=DIR keeps each generated store in DIR and starts later runs from a
  // copy of it: repeated runs then measure the same files and skip the load.
  const char* cache_env = std::getenv("AP_BENCH_CACHE");
  const fs::path cached = cache_env && *cache_env ? fs::path(cache_env) / ("layout" + std::to_string(store::kLayoutVersion)) /
                                                        std::to_string(size)
                                                  : fs::path();
  const bool from_cache = !cached.empty() && fs::exists(cached / store::kDatabaseFileName);
  if (from_cache) fs::copy_file(cached / store::kDatabaseFileName, f->dir / store::kDatabaseFileName);
  int st = 0;
  f->db = store::SqliteDatabase::open(f->dir, true, st);
  if (!from_cache) f->db->createFile(records::findRecordFile("INVOICE")->fileSpec());
  f->handle.open(*f->db, "INVOICE");
  std::string none;
  if (!from_cache) {
    f->handle.call(store::Op::BeginTransaction, none, none, 0);
    for (long n = 0; n < size; ++n) {
      std::string rec = makeRecord(n, 0), key;
      f->handle.call(store::Op::Insert, rec, key, 0);
    }
    f->handle.call(store::Op::EndTransaction, none, none, 0);
  }
  // Every run reads the database file itself, not a log of the load.
  sqlite3_exec(f->db->handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  if (!cached.empty() && !from_cache) {
    fs::create_directories(cached);
    fs::copy_file(f->dir / store::kDatabaseFileName, cached / store::kDatabaseFileName);
  }
  f->db->setSnapshotReads(true);
  sqlite3_open_v2((f->dir / store::kDatabaseFileName).c_str(), &f->raw, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(f->raw, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  // The same reads with the database file mapped into memory, a setting the store
  // could take.
  sqlite3_open_v2((f->dir / store::kDatabaseFileName).c_str(), &f->raw_mapped, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(f->raw_mapped, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
  return *f;
}

void StoreGetEqual(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  std::mt19937 rng(1);
  std::string data(120, ' ');
  for (auto _ : state) {
    std::string key = voucherNo(static_cast<long>(rng() % static_cast<unsigned>(f.size)));
    if (f.handle.call(store::Op::GetEqual, data, key, 0) != 0) state.SkipWithError("not found");
    benchmark::DoNotOptimize(data.data());
  }
}

void SqliteGetEqual(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(f.raw, "SELECT rec FROM \"f_INVOICE\" WHERE k0 = ?1", -1, &s, nullptr);
  std::mt19937 rng(1);
  std::string data;
  sqlite3_exec(f.raw, "BEGIN", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    std::string key = voucherNo(static_cast<long>(rng() % static_cast<unsigned>(f.size)));
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_ROW) state.SkipWithError("not found");
    data.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_reset(s);
  }
  sqlite3_exec(f.raw, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(s);
}

void StoreScan(benchmark::State& state, int key_number) {
  Fixture& f = fixture(state.range(0));
  std::string data(120, ' '), key;
  long rows = 0;
  for (auto _ : state) {
    for (int st = f.handle.call(store::Op::GetFirst, data, key, key_number); st == 0;
         st = f.handle.call(store::Op::GetNext, data, key, key_number))
      ++rows;
  }
  state.SetItemsProcessed(rows);
}

enum class Connection { plain, mapped };

void SqliteScan(benchmark::State& state, const char* order, Connection c = Connection::plain,
                const char* index = nullptr) {
  Fixture& f = fixture(state.range(0));
  sqlite3* db = c == Connection::mapped ? f.raw_mapped : f.raw;
  sqlite3_stmt* s = nullptr;
  const std::string from = std::string("\"f_INVOICE\"") + (index ? std::string(" INDEXED BY ") + index : "");
  sqlite3_prepare_v2(db, ("SELECT rec FROM " + from + " ORDER BY " + order).c_str(), -1, &s, nullptr);
  std::string data;
  long rows = 0;
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      data.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      ++rows;
    }
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(rows);
}

void SqliteScanKey0Mapped(benchmark::State& state) { SqliteScan(state, "k0", Connection::mapped); }

// Other layouts, measured on the same rows: the table walked in its own order (a
// table clustered by the key), and the duplicate key walked through an index of
// only the key and the row, as the earlier layout had it, plain and mapped.
void SqliteScanTableOrder(benchmark::State& state) { SqliteScan(state, "id"); }
void SqliteScanDupKeyEarlierLayout(benchmark::State& state, Connection c) {
  Fixture& f = fixture(state.range(0));
  sqlite3_exec(f.raw, "CREATE INDEX bench_narrow ON \"f_INVOICE\" (k1, s1)", nullptr, nullptr, nullptr);
  SqliteScan(state, "k1, s1", c, "bench_narrow");
  sqlite3_exec(f.raw, "DROP INDEX bench_narrow", nullptr, nullptr, nullptr);  // the writes measured later keep none
}
void SqliteScanDupKeyEarlier(benchmark::State& state) { SqliteScanDupKeyEarlierLayout(state, Connection::plain); }
void SqliteScanDupKeyEarlierMapped(benchmark::State& state) { SqliteScanDupKeyEarlierLayout(state, Connection::mapped); }

void StoreScanKey0(benchmark::State& state) { StoreScan(state, 0); }
void SqliteScanKey0(benchmark::State& state) { SqliteScan(state, "k0"); }
void StoreScanDupKey(benchmark::State& state) { StoreScan(state, 1); }
void SqliteScanDupKey(benchmark::State& state) { SqliteScan(state, "k1, s1"); }

// What a run of durable single-call writes cost, counted call by call through the
// counting VFS: the syncs each call asked for (an automatic checkpoint's among them)
// and the bytes it wrote to the log and to the database file, with its time and
// CPU time; the calls that ran a checkpoint (the ones that wrote the database file)
// are timed apart from the plain commits.
struct WriteCosts {
  long calls = 0, checkpoints = 0;
  int64_t syncs = 0, max_syncs = 0, wal_syncs = 0, db_syncs = 0, wal_bytes = 0, db_bytes = 0, reads = 0;
  double plain_seconds = 0, checkpoint_seconds = 0, user_seconds = 0, system_seconds = 0, max_seconds = 0;

  // This thread's CPU time so far, in the program and in the kernel (writes, syncs).
  static std::pair<double, double> threadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return {seconds(u.ru_utime), seconds(u.ru_stime)};
  }

  template <class Write>
  int measure(Write write) {
    const bench::VfsCounts before = bench::vfsCounts();
    const auto cpu = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int st = write();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto [user, system] = threadCpuSeconds();
    user_seconds += user - cpu.first;
    system_seconds += system - cpu.second;
    max_seconds = std::max(max_seconds, seconds);
    const bench::VfsCounts d = bench::vfsCounts() - before;
    ++calls;
    syncs += d.syncs();
    max_syncs = std::max(max_syncs, d.syncs());
    wal_syncs += d[bench::FileKind::wal].syncs;
    db_syncs += d[bench::FileKind::database].syncs;
    wal_bytes += d[bench::FileKind::wal].bytes;
    db_bytes += d[bench::FileKind::database].bytes;
    reads += d[bench::FileKind::database].reads + d[bench::FileKind::wal].reads;
    const bool checkpointed = d[bench::FileKind::database].bytes > 0;
    checkpoints += checkpointed;
    (checkpointed ? checkpoint_seconds : plain_seconds) += seconds;
    return st;
  }

  void report(benchmark::State& state) const {
    if (calls == 0) return;
    const auto per_call = [&](double total) { return total / static_cast<double>(calls); };
    const long plain = calls - checkpoints;
    state.counters["syncs"] = per_call(static_cast<double>(syncs));
    state.counters["max_syncs"] = static_cast<double>(max_syncs);
    state.counters["wal_syncs"] = per_call(static_cast<double>(wal_syncs));
    state.counters["db_syncs"] = per_call(static_cast<double>(db_syncs));
    state.counters["wal_bytes"] = per_call(static_cast<double>(wal_bytes));
    state.counters["db_bytes"] = per_call(static_cast<double>(db_bytes));
    state.counters["checkpoints"] = static_cast<double>(checkpoints);
    state.counters["reads"] = per_call(static_cast<double>(reads));
    state.counters["user_us"] = per_call(user_seconds) * 1e6;
    state.counters["sys_us"] = per_call(system_seconds) * 1e6;
    state.counters["max_us"] = max_seconds * 1e6;
    state.counters["plain_us"] = plain ? plain_seconds * 1e6 / static_cast<double>(plain) : 0;
    state.counters["checkpoint_us"] = checkpoints ? checkpoint_seconds * 1e6 / static_cast<double>(checkpoints) : 0;
  }
};

// Each durable write benchmark, and the fdatasync beside them, starts from an empty
// log and a disk with nothing left to write. The copy of a cached store is not yet
// on the disk, and the first automatic checkpoint's sync of the database file would
// write all of it back inside one timed call: 1.7 s at a million records (a 700 MB
// file), 0.8 ms added to the average of 2000 calls.
void startQuiet(Fixture& f) {
  f.db->releaseSnapshot();
  sqlite3_exec(f.db->handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  const int dir = ::open(f.dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    syncfs(dir);
    ::close(dir);
  }
}

void StoreInsert(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  startQuiet(f);
  static long inserted = 0;
  WriteCosts costs;
  for (auto _ : state) {
    std::string rec = makeRecord(0, 1), key;
    char no[16];
    std::snprintf(no, sizeof no, "I%05ld", inserted++ % 100000);  // beside the loaded vouchers' numbers
    rec.replace(5, 6, no);
    if (costs.measure([&] { return f.handle.call(store::Op::Insert, rec, key, 0); }) != 0)
      state.SkipWithError("insert failed");
  }
  costs.report(state);
}

void StoreUpdate(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  startQuiet(f);
  std::mt19937 rng(2);
  std::string data(120, ' ');
  WriteCosts costs;
  for (auto _ : state) {
    state.PauseTiming();
    std::string key = voucherNo(static_cast<long>(rng() % static_cast<unsigned>(f.size)));
    f.handle.call(store::Op::GetEqual, data, key, 0);
    // Another letter than the stored one: an update that changes nothing writes no
    // page and makes no sync, and would flatter the count.
    data[100] = data[100] == 'Z' ? 'A' : static_cast<char>(data[100] < 'A' ? 'A' : data[100] + 1);
    state.ResumeTiming();
    if (costs.measure([&] { return f.handle.call(store::Op::Update, data, key, 0); }) != 0)
      state.SkipWithError("update failed");
  }
  costs.report(state);
}

void Fdatasync(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  startQuiet(f);
  const int fd = ::open((f.dir / "sync-probe").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char block[4096] = {};
  off_t at = 0;
  for (auto _ : state) {
    block[0] = static_cast<char>(at);
    if (pwrite(fd, block, sizeof block, at) < 0) state.SkipWithError("write failed");
    at = (at + 4096) % (1 << 20);
    fdatasync(fd);
  }
  ::close(fd);
}

// Collects the time per iteration of every run so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      seconds_[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      cpu_seconds_[name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      counters_[name] = r.counters;
    }
  }
  void printRatios(const std::vector<long>& sizes) const {
    std::printf("\nratios (store / direct SQLite; writes: store / one fdatasync)\n");
    const std::pair<const char*, const char*> pairs[] = {{"StoreGetEqual", "SqliteGetEqual"},
                                                         {"StoreScanKey0", "SqliteScanKey0"},
                                                         {"StoreScanDupKey", "SqliteScanDupKey"},
                                                         {"StoreInsert", "Fdatasync"},
                                                         {"StoreUpdate", "Fdatasync"}};
    for (long size : sizes) {
      for (const auto& [ours, theirs] : pairs) {
        const std::string suffix = "/" + std::to_string(size);
        auto a = seconds_.find(ours + suffix), b = seconds_.find(theirs + suffix);
        if (a == seconds_.end() || b == seconds_.end()) continue;
        std::printf("  %-16s %8ld records: %6.2fx\n", ours, size, a->second / b->second);
      }
    }
  }

  // A scan's time a record beside the direct statement's, with the connection
  // settings and the layouts the store could take.
  void printScans(const std::vector<long>& sizes) const {
    std::printf("\nscans, us a record\n  %-26s", "");
    for (long size : sizes) std::printf(" %10ld", size);
    std::printf("\n");
    for (const char* name : {"StoreScanKey0", "SqliteScanKey0", "SqliteScanKey0Mapped", "SqliteScanTableOrder",
                             "StoreScanDupKey", "SqliteScanDupKey", "SqliteScanDupKeyEarlier",
                             "SqliteScanDupKeyEarlierMapped"}) {
      std::printf("  %-26s", name);
      for (long size : sizes) {
        auto it = seconds_.find(name + ("/" + std::to_string(size)));
        if (it == seconds_.end()) std::printf(" %10s", "-");
        else std::printf(" %10.3f", it->second * 1e6 / static_cast<double>(size));
      }
      std::printf("\n");
    }
  }

  // What each durable write cost at each size, so that two runs on two versions of
  // the store compare: its time (and its ratio to one fdatasync of a 4 KiB block,
  // which leaves out what the write does besides syncing), its CPU time in the
  // program and in the kernel, the syncs it made (on average and at most in one
  // call), the kilobytes it wrote to the log and, through the automatic checkpoints,
  // to the database file, the pages it read from the files (past SQLite's page
  // cache), and the time of a plain commit apart from one that ran a checkpoint, and
  // of the slowest call.
  void printWrites(const std::vector<long>& sizes) const {
    std::printf("\ndurable writes, a call\n  %-12s %8s %9s %7s %7s %7s %6s %4s %6s %5s %8s %8s %6s %5s %9s %9s %9s\n", "", "records",
                "us", "x_sync", "user_us", "sys_us", "syncs", "max", "wal", "db", "wal_KiB", "db_KiB", "reads", "ckpts", "plain_us",
                "ckpt_us", "max_us");
    for (long size : sizes) {
      const std::string at = "/" + std::to_string(size);
      const auto sync = seconds_.find("Fdatasync" + at);
      for (const char* name : {"StoreInsert", "StoreUpdate"}) {
        const auto t = seconds_.find(name + at);
        const auto c = counters_.find(name + at);
        if (t == seconds_.end() || c == counters_.end()) continue;
        auto counter = [&](const char* what) {
          auto it = c->second.find(what);
          return it == c->second.end() ? -1.0 : it->second.value;
        };
        char ratio[16] = "-";
        if (sync != seconds_.end()) std::snprintf(ratio, sizeof ratio, "%.2f", t->second / sync->second);
        std::printf("  %-12s %8ld %9.1f %7s %7.1f %7.1f %6.2f %4.0f %6.2f %5.2f %8.1f %8.1f %6.1f %5.0f %9.1f %9.1f %9.0f\n", name, size,
                    t->second * 1e6, ratio,
                    counter("user_us"), counter("sys_us"), counter("syncs"), counter("max_syncs"), counter("wal_syncs"),
                    counter("db_syncs"), counter("wal_bytes") / 1024, counter("db_bytes") / 1024,
                    counter("reads"), counter("checkpoints"), counter("plain_us"), counter("checkpoint_us"), counter("max_us"));
      }
      if (sync != seconds_.end())
        std::printf("  %-12s %8ld %9.1f %7.2f %15.1f %6d\n", "Fdatasync", size, sync->second * 1e6, 1.0,
                    cpu_seconds_.at("Fdatasync" + at) * 1e6, 1);
    }
  }

  // The store's targets at the largest size: a Get Next scan at most 1 us a record
  // and 2x the streaming statement, Get Equal at most 2x the lookup inside one read
  // transaction, a durable single-call write at most 2 fdatasyncs.
  void printTargets(long size) const {
    const std::string at = "/" + std::to_string(size);
    auto seconds = [&](const char* name) {
      auto it = seconds_.find(name + at);
      return it == seconds_.end() ? -1.0 : it->second;
    };
    std::printf("\ntargets at %ld records\n", size);
    // AP_BENCH_ROWS=1 adds one tab-separated line per target for bench/run's table.
    const bool rows = std::getenv("AP_BENCH_ROWS") != nullptr;
    auto line = [&](const std::string& what, double value, double limit, const char* unit) {
      const char* verdict = value < 0 ? "not measured" : value <= limit ? "met" : "NOT MET";
      std::printf("  %-44s %8.2f %-10s (at most %.0f) %s\n", what.c_str(), value, unit, limit, verdict);
      if (rows) std::printf("row\t%s\t%ld\t%.2f\t%s\t%s\n", what.c_str(), size, value, unit, verdict);
    };
    auto ratio = [&](const char* a, const char* b) {
      const double x = seconds(a), y = seconds(b);
      return x < 0 || y <= 0 ? -1.0 : x / y;
    };
    for (const auto& [label, ours, theirs] :
         {std::tuple{"Get Next on key 0", "StoreScanKey0", "SqliteScanKey0"},
          std::tuple{"Get Next on a duplicate key", "StoreScanDupKey", "SqliteScanDupKey"}}) {
      const double s = seconds(ours);
      line(std::string(label) + ", a record", s < 0 ? s : s * 1e6 / static_cast<double>(size), 1, "us");
      line(std::string(label) + " / streaming step", ratio(ours, theirs), 2, "x");
    }
    line("Get Equal / lookup in one read txn", ratio("StoreGetEqual", "SqliteGetEqual"), 2, "x");
    // A write's syncs as counted, on average over the calls, checkpoints included
    // (the worst call is one that ran an automatic checkpoint): the time ratio to
    // one fdatasync also holds everything else the write does, and is printed above.
    for (const char* name : {"Insert", "Update"}) {
      auto c = counters_.find(std::string("Store") + name + at);
      auto value = [&](const char* what) {
        if (c == counters_.end()) return -1.0;
        auto it = c->second.find(what);
        return it == c->second.end() ? -1.0 : it->second.value;
      };
      char label[64];
      std::snprintf(label, sizeof label, "durable %s, syncs a call (worst call %.0f)", name, value("max_syncs"));
      line(label, value("syncs"), 2, "syncs");
    }
  }

  // A benchmark's time ("Name/size"), or -1 when it was not run.
  double secondsOf(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? -1.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_, cpu_seconds_;
  std::map<std::string, benchmark::UserCounters> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  // Before any store is opened, so every connection's syncs and writes are counted.
  bench::installCountingVfs();
  std::vector<long> sizes = {10000, 100000, 1000000};
  if (const char* env = std::getenv("AP_BENCH_SMALL"); env && *env) sizes = {10000};
  // AP_BENCH_SIZES="100000 1000000" measures only those sizes.
  if (const char* env = std::getenv("AP_BENCH_SIZES"); env && *env) {
    sizes.clear();
    std::istringstream in(env);
    for (long n = 0; in >> n;) sizes.push_back(n);
  }
  for (long size : sizes) {
    benchmark::RegisterBenchmark("StoreGetEqual", StoreGetEqual)->Arg(size);
    benchmark::RegisterBenchmark("SqliteGetEqual", SqliteGetEqual)->Arg(size);
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> scans[] = {
        {"StoreScanKey0", StoreScanKey0},
        {"SqliteScanKey0", SqliteScanKey0},
        {"StoreScanDupKey", StoreScanDupKey},
        {"SqliteScanDupKey", SqliteScanDupKey},
        {"SqliteScanKey0Mapped", SqliteScanKey0Mapped},
        {"SqliteScanTableOrder", SqliteScanTableOrder},
        {"SqliteScanDupKeyEarlier", SqliteScanDupKeyEarlier},
        {"SqliteScanDupKeyEarlierMapped", SqliteScanDupKeyEarlierMapped}};
    for (const auto& [name, fn] : scans)
      benchmark::RegisterBenchmark(name, fn)->Arg(size)->Unit(benchmark::kMillisecond)->Iterations(size > 100000 ? 2 : 20);
    benchmark::RegisterBenchmark("StoreInsert", StoreInsert)->Arg(size)->Unit(benchmark::kMicrosecond)->Iterations(2000);
    benchmark::RegisterBenchmark("StoreUpdate", StoreUpdate)->Arg(size)->Unit(benchmark::kMicrosecond)->Iterations(2000);
    benchmark::RegisterBenchmark("Fdatasync", Fdatasync)->Arg(size)->Unit(benchmark::kMicrosecond)->Iterations(2000);
  }
  // AP_BENCH_ENGINE=postgresql measures the store on the server of AP_BENCH_PG_CONNINFO too.
  const char* engine = std::getenv("AP_BENCH_ENGINE");
  const bool server = engine && std::string(engine) == store::kServerEngine;
  if (server) {
    const char* conninfo = std::getenv("AP_BENCH_PG_CONNINFO");
    if (!conninfo || !*conninfo) {
      std::fprintf(stderr, "AP_BENCH_ENGINE=postgresql needs the server in AP_BENCH_PG_CONNINFO\n");
      return 2;
    }
    bench::registerServerBenchmarks(sizes, conninfo, {[](long n) { return makeRecord(n, 0); }, voucherNo});
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(sizes);
  reporter.printScans(sizes);
  reporter.printWrites(sizes);
  reporter.printTargets(sizes.back());
  if (server)
    for (long size : sizes) bench::printServerTargets(size, [&](const std::string& name) { return reporter.secondsOf(name); });
  for (auto& [size, f] : g_fixtures) {
    sqlite3_close_v2(f->raw);
    sqlite3_close_v2(f->raw_mapped);
    f->handle.close();
    f->db.reset();
    std::error_code ec;
    fs::remove_all(f->dir, ec);
  }
  benchmark::Shutdown();
  return 0;
}
