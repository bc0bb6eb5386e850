// Crashes and fails `apdata load` at each of its writes in turn and checks that the
// store afterwards holds the whole load or none of it, and that a restart loads it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/fault_walk.h"
#include "tests/support/process.h"
#include "tools/apdata/apdata_run.h"

namespace {

using testsupport::Installation;
using testsupport::runProcess;

using apdatatest::apdata;

const std::string kBefore = "{\"VendorKey\":\"00001\",\"VendorName\":\"OLD NAME\"}\n";
// Three inserts, one of which meets the existing vendor and is replaced: insert
// (2), insert refused with 5, update, insert, then the commit: five writes.
const std::string kLoad = "{\"VendorKey\":\"00002\",\"VendorName\":\"SECOND\"}\n"
                          "{\"VendorKey\":\"00001\",\"VendorName\":\"NEW NAME\"}\n"
                          "{\"VendorKey\":\"00003\",\"VendorName\":\"THIRD\"}\n";
const std::string kDumpBefore = "00001 OLD NAME\n";
const std::string kDumpAfter = "00001 NEW NAME\n00002 SECOND\n00003 THIRD\n";

// Key and name of every vendor, in key order.
std::string vendors(const Installation& inst) {
  auto d = apdata(inst, {"dump", "VENDOR"});
  EXPECT_EQ(d.exit_code, 0) << d.err;
  std::string seen;
  std::istringstream lines(d.out);
  for (std::string line; std::getline(lines, line);) {
    const auto name = line.find("\"VendorName\":\"") + 14;
    seen += line.substr(14, 5) + " " + line.substr(name, line.find('"', name) - name) + "\n";
  }
  return seen;
}

void prepare(const Installation& inst) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(inst, {"load", "VENDOR"}, kBefore).exit_code, 0);
  ASSERT_EQ(vendors(inst), kDumpBefore);
}

TEST(ApdataLoadCrash, TheLoadCountsItsWrites) {
  Installation inst;
  prepare(inst);
  const auto count = inst.root() / "count";
  auto r = apdata(inst, {"load", "VENDOR", "--replace"}, kLoad, testsupport::countWritesInto(count));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::stringstream text;
  text << std::ifstream(count).rdbuf();
  EXPECT_EQ(text.str(), "writes 5\n");
  EXPECT_EQ(vendors(inst), kDumpAfter);
}

TEST(ApdataLoadCrash, AKillAtAnyWriteLeavesNoneOfTheLoadAndARestartLoadsIt) {
  for (int n = 1; n <= 5; ++n) {
    Installation inst;
    prepare(inst);
    auto r = apdata(inst, {"load", "VENDOR", "--replace"}, kLoad, testsupport::faultAt(n));
    ASSERT_EQ(r.exit_code, 128 + 9) << "write " << n << " did not end the load: " << r.err;
    EXPECT_EQ(vendors(inst), kDumpBefore) << "after a kill at write " << n;
    auto again = apdata(inst, {"load", "VENDOR", "--replace"}, kLoad);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(vendors(inst), kDumpAfter) << "restart after a kill at write " << n;
  }
}

TEST(ApdataLoadCrash, AFailureAtAnyWriteIsReportedAndWritesNothing) {
  Installation inst;
  prepare(inst);
  // Which line the failure is laid to, for each write: 1 insert of line 1; 2, 3 the
  // insert and update of line 2; 4 line 3; 5 the commit.
  const std::string said_at[] = {"line 1: ", "line 2: ", "line 2: ", "line 3: ", "VENDOR: "};
  for (int n = 1; n <= 5; ++n) {
    auto r = apdata(inst, {"load", "VENDOR", "--replace"}, kLoad, testsupport::faultAt(n, 2));
    EXPECT_EQ(r.exit_code, 1) << "write " << n;
    EXPECT_EQ(r.err.rfind("apdata: " + said_at[n - 1], 0), 0u) << r.err;
    EXPECT_NE(r.err.find("status 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(vendors(inst), kDumpBefore) << "after a failure at write " << n;
  }
}

}  // namespace
