#pragma once
// The store benchmark's server half: with AP_BENCH_ENGINE=postgresql and a libpq
// connection string in AP_BENCH_PG_CONNINFO, the store's Get Next walk, Get Equal
// and durable Insert and Update on a PostgreSQL server, beside a direct libpq keyset walk of
// the same batches, a direct prepared lookup and a direct durable insert, so each
// target reads as a ratio.

#include <functional>
#include <string>
#include <vector>

namespace bench {

// The record and voucher number of voucher n, as the embedded half makes them.
struct RecordMaker {
  std::function<std::string(long)> record;
  std::function<std::string(long)> voucher_no;
};

void registerServerBenchmarks(const std::vector<long>& sizes, const std::string& conninfo, RecordMaker maker);

// The server targets at `size`; `seconds` gives a benchmark's time ("Name/size"), or
// a negative value when it was not run.
void printServerTargets(long size, const std::function<double(const std::string&)>& seconds);

}  // namespace bench
