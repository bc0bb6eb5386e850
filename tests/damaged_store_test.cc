// A program on a damaged store ends on the record-manager error screen with exit
// status 1, instead of printing the same voucher line for ever.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/damage_support.h"
#include "tests/env/testenv.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

TEST(DamagedStore, TheCheckRegisterEndsOnTheRecordManagerErrorScreen) {
  testsupport::Installation inst;
  const std::string apdata = (fs::path(AP_BIN_DIR) / "apdata").string();
  ASSERT_EQ(testsupport::runProcess({apdata, "init"}, "", inst.env()).exit_code, 0);
  auto load = testsupport::runProcess(
      {apdata, "load", "INVOICE"},
      "{\"VendorKey\":\"00100\",\"VoucherNo\":\"000010\",\"CashAccount\":\"1\",\"CheckNo\":\"000501\",\"CheckDate\":\"891208\"}\n"
      "{\"VendorKey\":\"00100\",\"VoucherNo\":\"000020\",\"CashAccount\":\"1\",\"CheckNo\":\"000502\",\"CheckDate\":\"891209\"}\n",
      inst.env());
  ASSERT_EQ(load.exit_code, 0) << load.err;
  // The second voucher's check number changes to 000500 in the record but not in
  // the index of the check-number key: taken as a position, it sends the register
  // back before the first check. On a server the record column changes behind the
  // key columns in the same way.
  if (testenv::onPostgres())
    testenv::query(inst.conninfo(), R"(UPDATE "C:\AP\ACME"."f_INVOICE" SET rec = overlay(rec placing '000500'::bytea )"
                                    R"(from 65 for 6) WHERE id = (SELECT id FROM "C:\AP\ACME"."f_INVOICE" ORDER BY id )"
                                    R"(OFFSET 1 LIMIT 1))");
  else
    store::testing::runSql(inst.companyDir(), "UPDATE \"f_INVOICE\" SET rec = CAST(substr(rec, 1, 64) || '000500' || "
                                              "substr(rec, 71) AS BLOB) WHERE id = 2");
  const fs::path keys = inst.root() / "keys.txt", screens = inst.root() / "screens.txt";
  std::ofstream(keys) << "<Enter>120189<Enter>123189<Enter>D<Enter>ALL<Enter><Enter>";
  auto env = inst.env();
  env["AP_KEYS"] = keys.string();
  env["AP_SCREEN"] = screens.string();
  const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "PAYLOG").string()}, "", env, inst.root());
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::stringstream transcript;
  transcript << std::ifstream(screens).rdbuf();
  const std::string last = transcript.str().substr(transcript.str().rfind("--- screen"));
  EXPECT_NE(last.find("Btrieve Error -  2 on INVOICE"), std::string::npos) << last;
  EXPECT_NE(last.find("Check to see that file exists on specified drive"), std::string::npos) << last;
}

}  // namespace
