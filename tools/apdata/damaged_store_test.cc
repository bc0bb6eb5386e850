// `apdata dump` on a damaged store stops with one line and status 1, never running
// round the same records or ending short as if the file were whole; `apdata check`
// names each fault with the file, the key and the record.

#include <gtest/gtest.h>

#include "records/catalogue.h"
#include "store/damage_support.h"
#include "tests/env/testenv.h"
#include "tests/support/process.h"
#include "tools/apdata/apdata_run.h"

namespace {

using testsupport::Installation;

using apdatatest::apdata;

// Vouchers 000100, 000200, 000300 inserted in that order: rows 1, 2, 3.
void loadVouchers(const Installation& inst) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  auto r = apdata(inst, {"load", "INVOICE"},
                  "{\"VoucherNo\":\"000100\",\"VendorKey\":\"00001\"}\n"
                  "{\"VoucherNo\":\"000200\",\"VendorKey\":\"00001\"}\n"
                  "{\"VoucherNo\":\"000300\",\"VendorKey\":\"00002\"}\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

TEST(ApdataDamagedStore, ADumpOnADamagedIndexStopsWithOneLine) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the damage is made in the embedded engine's database file";
  struct Case {
    const char* what;
    const char* key;
    std::function<void(const std::filesystem::path&)> damage;
    const char* err;
  };
  // What `apdata check` says of each, its lines without the database's path.
  const char* checks[] = {
      "INVOICE: table: record \"000300\" (row 3): the table's copy fails its checksum\n"
      "INVOICE: key 0: record \"000300\" (row 3): the row's value of the key is not the record's\n"
      "INVOICE: key 0: record \"000300\" (row 3): the index files the record under another key than its own\n"
      "INVOICE: key 1: record \"000300\" (row 3): the index's copy fails its checksum\n"
      "INVOICE: key 2: record \"000300\" (row 3): the index's copy fails its checksum\n"
      "INVOICE: key 3: record \"000300\" (row 3): the index's copy fails its checksum\n",
      "INVOICE: key 1: record \"000400\" (row 4): SQLite's own check: row 4 missing from index i_INVOICE_1\n"
      "INVOICE: key 1: SQLite's own check: wrong # of entries in index i_INVOICE_1\n"
      "INVOICE: key 1: the index has 3 entries for the table's 4 records\n",
      "INVOICE: key 1: record \"000200\" (row 2): the row's sequence of the key is not its copy's\n"
      "INVOICE: key 1: record \"000200\" (row 2): the index's copy is filed under another key than its own\n",
      "INVOICE: key 1: the index cannot be read to the end (status 2)",
  };
  const Case cases[] = {
      // The third record says it is voucher 000001: as a position, that would send
      // the scan back to the first record for ever.
      {"a record changed behind its index", "0",
       [](const auto& dir) {
         store::testing::runSql(dir, "UPDATE \"f_INVOICE\" SET rec = CAST(substr(rec, 1, 5) || '000001' || "
                                     "substr(rec, 12) AS BLOB) WHERE id = 3");
       },
       "apdata: INVOICE: the record store is damaged or unreadable (status 2); the dump stopped after 2 records\n"},
      // A fourth voucher that the index of key 1 never got: that key reads as a
      // whole file in order, one record short.
      {"a record missing from an index", "1",
       [](const auto& dir) {
         store::testing::changeBehindIndex(
             dir, "i_INVOICE_1",
             "INSERT INTO \"f_INVOICE\" (id, rec, k0, k1, s1, k2, s2, k3, s3) "
             "SELECT 4, stored_copy(r, 1, 4, 4, 4), CAST('000400' AS BLOB), k1, 4, k2, 4, k3, 4 "
             "FROM (SELECT CAST(substr(rec, 1, 5) || '000400' || substr(rec, 12, 109) "
             "AS BLOB) AS r, k1, k2, k3 FROM \"f_INVOICE\" WHERE id = 3)");
       },
       "apdata: INVOICE: the record store is damaged (status 2): key 1 reaches 3 of its 4 records\n"},
      // The second voucher's place among the vendor's vouchers moved in the row and
      // in the index alike, but not in the copy it carries: key 1 would walk the
      // vendor's vouchers in another order than the one they were stored in.
      {"a record filed under another duplicate sequence than its copy's", "1",
       [](const auto& dir) { store::testing::runSql(dir, "UPDATE \"f_INVOICE\" SET s1 = s1 + 7 WHERE id = 2"); },
       "apdata: INVOICE: the record store is damaged or unreadable (status 2); the dump stopped after 1 records\n"},
      {"a corrupt index page", "1",
       [](const auto& dir) { store::testing::corruptIndexPage(dir, "i_INVOICE_1"); },
       "apdata: INVOICE: the record store is damaged or unreadable (status 2); the dump stopped after 0 records\n"},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    Installation inst;
    loadVouchers(inst);
    c.damage(inst.companyDir());
    auto d = apdata(inst, {"dump", "INVOICE", "--key", c.key});
    EXPECT_EQ(d.exit_code, 1) << c.what;
    EXPECT_EQ(d.err, c.err) << c.what;
    EXPECT_LE(std::count(d.out.begin(), d.out.end(), '\n'), 3) << c.what;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"check"}, {"check", "INVOICE"}}) {
      auto check = apdata(inst, args);
      EXPECT_EQ(check.exit_code, 1) << c.what;
      EXPECT_EQ(check.err, "apdata: the record store is damaged (status 2): see the lines above\n") << c.what;
      std::string lines = check.out;
      const std::string prefix = (inst.companyDir() / "RECORDS.DB").string() + ": ";
      for (size_t at; (at = lines.find(prefix)) != std::string::npos;) lines.erase(at, prefix.size());
      if (n + 1 < std::size(cases))
        EXPECT_EQ(lines, checks[n]) << c.what << ", " << args.size();
      else  // the page's own faults, as SQLite words them, come first
        EXPECT_NE(lines.find(checks[n]), std::string::npos) << c.what << ": " << lines;
    }
  }
}

TEST(ApdataCheck, AWholeInstallationAndAWholeFileExitZeroAndAFileOfNoStoreIsRefused) {
  if (testenv::onPostgres()) GTEST_SKIP() << "apdata check reads SQLite's own files; a server's store has no such check";
  Installation inst;
  loadVouchers(inst);
  const auto all = apdata(inst, {"check"});
  EXPECT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, "whole: " + std::to_string(records::recordFiles().size()) + " record files in 2 stores\n");
  const auto one = apdata(inst, {"check", "INVOICE"});
  EXPECT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(one.out, "whole: 1 record file in 1 store\n");
  const auto other = apdata(inst, {"check", "NOFILE"});
  EXPECT_EQ(other.exit_code, 1);
  EXPECT_EQ(other.err, "apdata: NOFILE: not a record file of this system\n");
}

}  // namespace
