// The write count of the fault-injection seam crosses the exec of the next program:
// each program of a chain reports its own line, the one before the exec included.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

TEST(FaultChain, EachProgramOfAChainReportsItsOwnWrites) {
  testsupport::Installation inst;
  const fs::path keys = inst.root() / "keys.txt", count = inst.root() / "count";
  std::ofstream(keys) << "y<Enter>A<Esc><Esc>";
  auto env = inst.env();
  env["AP_KEYS"] = keys.string();
  env["AP_FAULT_COUNT"] = count.string();
  env["AP_FAULT_DONE"] = "6";
  const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "chain_probe").string()}, "", env, inst.root());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::stringstream text;
  text << std::ifstream(count).rdbuf();
  EXPECT_EQ(text.str(), "writes 0\nwrites 0\n");  // the probe before its exec, then keytest; not the 6 before them
}

TEST(FaultChain, AFaultVariableThatNamesNoWriteIsRefused) {
  testsupport::Installation inst;
  auto env = inst.env();
  env["AP_FAULT_AT"] = "3:x";
  const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "chain_probe").string()}, "", env, inst.root());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "AP_FAULT_AT: \"x\" is not a whole number of at least 1\n");
}

}  // namespace
