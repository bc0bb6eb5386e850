// Kills `apdata copy --replace` at each of its writes in turn. Up to the commits the
// target is as it was, work files included; the one moment between the system
// store's commit and the company store's leaves the system store copied and the
// company's as before, and in every case a second copy makes the target the source.

#include <gtest/gtest.h>

#include <mutex>

#include "tests/support/fault_walk.h"
#include "tests/support/process.h"
#include "tools/apdata/apdata_run.h"

namespace {

using testsupport::Installation;
using testsupport::runProcess;

using apdatatest::apdata;

void fill(const Installation& inst, const std::string& name, const std::string& check_book) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  const std::pair<const char*, std::string> loads[] = {
      {"VENDOR", "{\"VendorKey\":\"00001\",\"VendorName\":\"" + name + "\"}\n"},
      {"CHKACCT", "{\"CheckBookId\":\"" + check_book + "\"}\n"},
      {"CHKFILE.1", "{\"BatchCount\":1}\n{\"BatchVoucherNo\":\"000120\",\"BatchCheckNo\":1.0}\n"},
  };
  for (const auto& [file, lines] : loads) ASSERT_EQ(apdata(inst, {"load", file}, lines).exit_code, 0) << file;
  if (name == "SOURCE") {
    ASSERT_EQ(apdata(inst, {"load", "CHKFILE.2"}, "{\"BatchCount\":0}\n").exit_code, 0);
  }
}

// The company's vendor, the system's check book and the company's batches.
std::string books(const Installation& inst) {
  std::string seen;
  for (const char* file : {"VENDOR", "CHKACCT", "CHKFILE.1", "CHKFILE.2"}) {
    auto d = apdata(inst, {"dump", file});
    seen += std::string(file) + ": " + (d.exit_code == 0 ? d.out : "absent\n");
  }
  return seen;
}

struct Sides {
  Installation source, target;
  Sides() {
    fill(source, "SOURCE", "SOURCEBOOK");
    fill(target, "TARGET", "TARGETBOOK");
  }
  testsupport::ProcessResult copy(testsupport::Environment fault = {}) {
    return apdata(target, {"copy", "--from", source.settingsFile().string(), "--replace"}, "", fault);
  }
};

TEST(ApdataCopyCrash, AKillAtAnyWriteLeavesTheTargetWholeOrOneStoreAheadAndACopyAgainMendsIt) {
  long writes = 0;
  std::string before, after, mixed;
  {
    Sides sides;
    before = books(sides.target);
    after = books(sides.source);
    // The system store copied, the company store not yet.
    mixed = before;
    mixed.replace(mixed.find("TARGETBOOK"), 10, "SOURCEBOOK");
    const auto count = sides.target.root() / "count";
    ASSERT_EQ(sides.copy(testsupport::countWritesInto(count)).exit_code, 0);
    writes = testsupport::countedWrites(count);
    ASSERT_EQ(books(sides.target), after);
  }
  ASSERT_GT(writes, 4);
  std::mutex m;
  std::map<long, std::string> found;
  testsupport::forEachWrite(1, writes, [&](long n) {
    Sides sides;
    auto killed = sides.copy(testsupport::faultAt(n));
    std::string state = books(sides.target);
    auto again = sides.copy();
    std::string note = killed.exit_code == 128 + 9 ? "" : "not killed (" + std::to_string(killed.exit_code) + ") ";
    if (again.exit_code != 0 || books(sides.target) != after) note += "not mended: " + again.err;
    std::lock_guard lock(m);
    found[n] = note + (state == before ? "before" : state == mixed ? "mixed" : state);
  });
  long mixed_count = 0;
  for (const auto& [n, state] : found) {
    EXPECT_TRUE(state == "before" || state == "mixed") << "a kill at write " << n << " left: " << state;
    mixed_count += state == "mixed";
  }
  // Only a kill at the company store's commit finds the system store committed.
  EXPECT_EQ(mixed_count, 1);
  EXPECT_EQ(found[writes], "mixed");
}

}  // namespace
