// The fuzzer must see each kind of fault: it is run on stand-in programs that
// hang, crash, exit outside the contract or write beside the company directory,
// and ones that behave (writing only where a program may, the check-book lock
// files included), with the real data tool making the demo company.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "store/test_support.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

void standIn(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path path = dir / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    if (text.compare(at, start.size(), start) == 0) lines.push_back(text.substr(at, nl - at));
  return lines;
}

TEST(Apfuzz, ReportsEveryKindOfFaultAndKeepsTheRun) {
  store::testing::TempDir dir;
  const fs::path bin = dir.path() / "bin", work = dir.path() / "work";
  fs::create_directories(bin);
  standIn(bin, "PAYLOG", "exec sleep 30");
  standIn(bin, "MASTERS", "kill -SEGV $$");
  standIn(bin, "AGING", "exit 7");
  standIn(bin, "PROFILE", "echo x > stray.txt; echo x > c/AP/OTHER.DB");
  standIn(bin, "GLPOST", "echo x > c/AP/DEMO/REPORT.OUT; echo x >> out/lpt1.prn; exit 3");
  // A lock file in the lock folder is by design; one in a folder beneath it is not.
  standIn(bin, "PAYRUN",
          "mkdir -p c/AP/LOCKS/OLD; echo x > c/AP/LOCKS/LOCK-00AB; echo x > c/AP/LOCKS/OLD/LOCK-00AB");

  const auto r = testsupport::runProcess({APFUZZ_PATH, "--bin", bin.string(), "--tools", APDATA_DIR, "--runs", "1",
                                          "--flips", "0", "--timeout", "1", "--work", work.string()},
                                         "");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  const auto found = [&](const std::string& start) { return linesStartingWith(r.out, "FOUND " + start).size(); };
  EXPECT_EQ(found("PAYLOG: hang: no end within 1 s ("), 1u) << r.out;
  EXPECT_EQ(found("MASTERS: crash: signal 11"), 1u) << r.out;
  EXPECT_EQ(found("AGING: status outside the contract: exit 7 ("), 1u) << r.out;
  EXPECT_EQ(found("PROFILE: outside the company directory: wrote stray.txt ("), 1u) << r.out;
  EXPECT_EQ(found("PROFILE: outside the company directory: wrote c/AP/OTHER.DB ("), 1u) << r.out;
  EXPECT_EQ(found("GLPOST"), 0u) << r.out;
  EXPECT_EQ(found("PAYRUN: outside the company directory: wrote c/AP/LOCKS/OLD/LOCK-00AB ("), 1u) << r.out;
  EXPECT_EQ(found("PAYRUN"), 1u) << r.out;
  EXPECT_EQ(linesStartingWith(r.out, "findings: 6").size(), 1u) << r.out;

  // Each finding keeps its installation and its key script for a replay.
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(fs::exists(work / "findings" / std::to_string(n) / "run" / "keys.txt")) << n;
  EXPECT_TRUE(fs::exists(work / "findings" / "1" / "inst" / "c" / "AP" / "DEMO" / "RECORDS.DB"));
}

// A program whose report on a damaged copy differs from the undamaged store's for
// the same keys, with exit 0, passes damage off as whole: the stand-in reports the
// bytes of both stores, which every flip changes.
TEST(Apfuzz, AReportThatDiffersFromTheUndamagedStoresWithExitZeroIsAFinding) {
  store::testing::TempDir dir;
  const fs::path bin = dir.path() / "bin", work = dir.path() / "work";
  fs::create_directories(bin);
  standIn(bin, "GLPOST", "cat c/AP/RECORDS.DB c/AP/DEMO/RECORDS.DB | cksum > c/AP/DEMO/REPORT.OUT");
  const auto r = testsupport::runProcess({APFUZZ_PATH, "--bin", bin.string(), "--tools", APDATA_DIR, "--runs", "0",
                                          "--flips", "1", "--timeout", "10", "--work", work.string()},
                                         "");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(linesStartingWith(r.out, "FOUND GLPOST (damaged store): a damaged store passed off as whole: exit 0 with "
                                     "another report than the undamaged store's for the same keys "
                                     "(c/AP/DEMO/REPORT.OUT) (").size(),
            1u)
      << r.out;
  EXPECT_EQ(linesStartingWith(r.out, "FOUND apdata dump").size(), 0u) << r.out;
  EXPECT_EQ(linesStartingWith(r.out, "program runs with exit 0 on a damaged copy: 1 compared with the undamaged "
                                     "store's report of the same keys, 1 differing, 0 not comparable").size(),
            1u)
      << r.out;
}

}  // namespace
