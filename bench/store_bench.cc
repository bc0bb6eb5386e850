// The record store beside the same work done directly with SQLite prepared
// statements on the same database: Get Equal beside a prepared lookup inside one
// read transaction, a full Get Next scan on the unique key 0 and on a key with
// duplicates beside one streaming statement over the same index, and durable
// single-call Insert and Update beside one fdatasync on the same disk. The store
// reads from one snapshot, as a report does. The direct scans are also measured
// with the database file mapped into memory, in the table's own order, and on the
// duplicate key through an index of only the key and the row (the earlier layout,
// where each record is a lookup in the table), to show what each connection
// setting or layout gives. Prints the ratios, the scans a record and the targets.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <ranges>
#include <sstream>
#include <tuple>

#include "records/catalogue.h"
#include "records/voucher_layouts.h"
#include "store/handle.h"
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
  std::unique_ptr<store::Database> db;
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
  f->db = store::Database::open(f->dir, true, st);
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

void StoreInsert(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  static long inserted = 0;
  for (auto _ : state) {
    std::string rec = makeRecord(0, 1), key;
    char no[16];
    std::snprintf(no, sizeof no, "I%05ld", inserted++ % 100000);  // beside the loaded vouchers' numbers
    rec.replace(5, 6, no);
    if (f.handle.call(store::Op::Insert, rec, key, 0) != 0) state.SkipWithError("insert failed");
  }
}

void StoreUpdate(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  std::mt19937 rng(2);
  std::string data(120, ' ');
  unsigned salt = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::string key = voucherNo(static_cast<long>(rng() % static_cast<unsigned>(f.size)));
    f.handle.call(store::Op::GetEqual, data, key, 0);
    data[100] = static_cast<char>('A' + (++salt % 26));  // different bytes every time
    state.ResumeTiming();
    if (f.handle.call(store::Op::Update, data, key, 0) != 0) state.SkipWithError("update failed");
  }
}

void Fdatasync(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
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
    for (const auto& r : runs)
      seconds_[r.run_name.function_name + "/" + r.run_name.args] =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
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
    line("durable Insert", ratio("StoreInsert", "Fdatasync"), 2, "fdatasyncs");
    line("durable Update", ratio("StoreUpdate", "Fdatasync"), 2, "fdatasyncs");
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {10000, 100000, 1000000};
  if (const char* env = std::getenv("AP_BENCH_SMALL"); env && *env) sizes = {10000};
  // AP_BENCH_SIZES="100000 1000000" measures only those sizes.
  if (const char* env = std::getenv("AP_BENCH_SIZES"); env && *env) {
    sizes.clear();
    for (std::istringstream in(env); long n : std::ranges::istream_view<long>(in)) sizes.push_back(n);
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
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(sizes);
  reporter.printScans(sizes);
  reporter.printTargets(sizes.back());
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
