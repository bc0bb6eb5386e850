// A bit flipped in any stored copy of a voucher (the table's row and the index
// entry of each duplicate key carry one each), in a text field and in a stored
// amount: every dump of the file in every key order and the aged trial balance
// either answer exactly as the undamaged store does or refuse with status 2, and
// `apdata check` names the file, the copy and the voucher.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "store/damage_support.h"
#include "tests/support/case_file.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;

class FlippedBit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.conninfo().empty()) GTEST_SKIP() << "flips bytes of the embedded store's database file";
    ASSERT_EQ(apdata({"init"}).exit_code, 0);
    for (const auto& [file, records] : case_.loads) ASSERT_EQ(apdata({"load", file, "--replace"}, records).exit_code, 0);
    // Written afresh, so the file holds no stale copy of a record in the free
    // space of a page: every copy found is one a read can meet.
    store::testing::runSql(inst_.companyDir(), "VACUUM");
    for (int k = 0; k < 4; ++k) undamaged_.push_back(dump(k).out);
    // Voucher 000020 (vendor 00100, invoice A-2, 200.00), as stored.
    const std::string hex = apdata({"dump", "INVOICE", "--hex"}).out;
    const size_t line = hex.find("\"VoucherNo\":\"000020\"");
    ASSERT_NE(line, std::string::npos);
    const size_t at = hex.find("\"_hex\":\"", line) + 8;
    for (size_t i = at; hex[i] != '"'; i += 2) record_ += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    ASSERT_EQ(record_.size(), 120u);
    inst_.keepDrives();
  }

  ProcessResult apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (fs::path(AP_BIN_DIR) / "apdata").string());
    return testsupport::runProcess(args, input, inst_.env());
  }
  ProcessResult dump(int key) { return apdata({"dump", "INVOICE", "--key", std::to_string(key)}); }

  // AGING's trial balance by vendor key on disk: "" when it printed the report
  // the case expects, else what it did instead.
  std::string agingDiffers() {
    const fs::path keys = inst_.root() / "keys.txt", screens = inst_.root() / "screens.txt";
    std::ofstream(keys) << case_.keys;
    auto env = inst_.env();
    env["AP_KEYS"] = keys.string();
    env["AP_SCREEN"] = screens.string();
    const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "AGING").string()}, "", env, inst_.root());
    if (r.exit_code != 0) {
      // The error screen waits for Enter, which the script lacks (exit 3), as the
      // case's script lacks it for the report's end.
      const std::string transcript = testsupport::readFile(screens);
      const std::string last = transcript.substr(transcript.rfind("--- screen"));
      if (r.exit_code == 3 && last.find("Btrieve Error -  2 on INVOICE") != std::string::npos) return "refused";
      return "exit " + std::to_string(r.exit_code) + ": " + last;
    }
    const std::string report = testsupport::renderReport(testsupport::readFile(inst_.companyDir() / "AGED.OUT"));
    return report == case_.files.at(0).second ? "" : "another report:\n" + report;
  }

  testsupport::CaseFile case_ = testsupport::readCaseFile(AP_CASES_DIR "/aging_key_order_detail_on_disk.case");
  testsupport::Installation inst_{case_.company, case_.settings};
  std::vector<std::string> undamaged_;
  std::string record_;
};

TEST_F(FlippedBit, InAnyCopyOfAVoucherGivesTheUndamagedAnswerOrStatusTwoAndTheCheckNamesIt) {
  ASSERT_EQ(case_.files.at(0).first, "AGED.OUT");
  ASSERT_EQ(agingDiffers(), "");
  ASSERT_EQ(apdata({"check"}).exit_code, 0);
  const auto copies = store::testing::copiesInFile(inst_.companyDir(), record_);
  ASSERT_EQ(copies.size(), 4u);  // the table's and those of keys 1, 2 and 3
  struct Flip {
    const char* what;
    int byte;  // in the record, from 0
    int bit;
  };
  const Flip flips[] = {
      {"a letter of the invoice number (A-2 to C-2)", 17, 1},
      {"the amount's top mantissa bit below its sign (200.00 to 201.56)", 33, 0},
  };
  for (const Flip& f : flips) {
    std::set<std::string> named;
    for (long copy : copies) {
      inst_.restoreDrives();
      store::testing::flipBit(inst_.companyDir(), copy + f.byte, f.bit);
      const std::string where = std::string(f.what) + ", copy at byte " + std::to_string(copy);
      // The check names the copy.
      const auto check = apdata({"check"});
      EXPECT_EQ(check.exit_code, 1) << where;
      std::string copy_named;  // by the line that names the copy failing its checksum
      std::istringstream lines(check.out);
      for (std::string line; std::getline(lines, line);)
        for (const std::string place : {"table", "key 1", "key 2", "key 3"})
          if (line.find("INVOICE: " + place + ": record \"000020\" (row ") != std::string::npos &&
              line.ends_with(" copy fails its checksum"))
            copy_named = place;
      EXPECT_NE(copy_named, "") << where << "\n" << check.out;
      named.insert(copy_named);
      // Each dump gives the undamaged records or refuses; the one that reads this copy refuses.
      for (int k = 0; k < 4; ++k) {
        const auto d = dump(k);
        const bool reads_it = copy_named == (k == 0 ? "table" : "key " + std::to_string(k));
        if (d.exit_code == 0 && !reads_it) {
          EXPECT_EQ(d.out, undamaged_[static_cast<size_t>(k)]) << where << ", key " << k;
        } else {
          EXPECT_EQ(d.exit_code, 1) << where << ", key " << k;
          EXPECT_NE(d.err.find("INVOICE: the record store is damaged or unreadable (status 2)"), std::string::npos)
              << where << ", key " << k << ": " << d.err;
        }
      }
      const std::string aging = agingDiffers();
      EXPECT_TRUE(aging.empty() || aging == "refused") << where << ": " << aging;
      if (copy_named == "key 1") {
        EXPECT_EQ(aging, "refused") << where;  // the report reads by vendor
      }
    }
    EXPECT_EQ(named, (std::set<std::string>{"table", "key 1", "key 2", "key 3"})) << f.what;
  }
}

}  // namespace
