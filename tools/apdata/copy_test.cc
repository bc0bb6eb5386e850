// `apdata copy` between installations: every record file and work file arrives with
// the same dump on every key, a target that holds records is refused unless
// --replace, a source that cannot be read whole writes nothing, and the demo company
// goes from SQLite to a server and back unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records/catalogue.h"
#include "store/damage_support.h"
#include "store/work_file.h"
#include "tests/env/testenv.h"
#include "tests/support/process.h"
#include "tests/support/work_files.h"
#include "tools/apdata/apdata_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Installation;
using testsupport::readFile;
using testsupport::runProcess;

using apdatatest::apdata;

testsupport::ProcessResult copyFrom(const Installation& target, const Installation& source, bool replace = false) {
  std::vector<std::string> args = {"copy", "--from", source.settingsFile().string()};
  if (replace) args.push_back("--replace");
  return apdata(target, args);
}

// The installation keeps its record files in SQLite whatever engine the run is on.
void onSqlite(const Installation& inst) {
  std::string settings = readFile(inst.settingsFile());
  settings.resize(settings.size() - inst.storeSettings().size());
  std::ofstream(inst.settingsFile()) << settings;
}

void load(const Installation& inst, const std::string& file, const std::string& lines, bool replace = false) {
  std::vector<std::string> args = {"load", file};
  if (replace) args.push_back("--replace");
  auto r = apdata(inst, args, lines);
  ASSERT_EQ(r.exit_code, 0) << file << ": " << r.err;
}

void loadDemo(const Installation& inst) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  const fs::path records = inst.root() / "records";
  ASSERT_EQ(runProcess({DEMO_DATA_PATH, records.string()}, "").exit_code, 0);
  for (const auto& entry : fs::directory_iterator(records)) {
    const std::string file = entry.path().stem().string();
    load(inst, file, readFile(entry.path()), records::isOneRecordFile(file));
  }
}

// A check batch and a work file beside the records.
void writeWorkFiles(const Installation& inst) {
  load(inst, "CHKFILE.1", "{\"BatchCount\":2}\n{\"BatchVoucherNo\":\"000120\",\"BatchCheckNo\":1.0}\n"
                          "{\"BatchVoucherNo\":\"000130\",\"BatchCheckNo\":2.0}\n");
  load(inst, "CHKBOOK.TMP", "{}\n{}\n");
}

// Every dump the data tool gives of an installation: each record file on each of
// its keys, and each work file that is there.
std::map<std::string, std::string> everyDump(const Installation& inst) {
  std::map<std::string, std::string> dumps;
  for (const auto& file : records::recordFiles()) {
    const size_t keys = file.fileSpec().keys.size();
    for (size_t k = 0; k < keys; ++k) {
      auto d = apdata(inst, {"dump", std::string(file.name), "--key", std::to_string(k)});
      EXPECT_EQ(d.exit_code, 0) << file.name << ": " << d.err;
      dumps[std::string(file.name) + " key " + std::to_string(k)] = d.out;
    }
  }
  for (std::string_view work : records::workFileNames()) {
    auto d = apdata(inst, {"dump", std::string(work)});
    dumps[std::string(work)] = d.exit_code == 0 ? d.out : "absent";
  }
  return dumps;
}

void expectSameDumps(const Installation& a, const Installation& b) {
  const auto da = everyDump(a), db = everyDump(b);
  for (const auto& [what, dump] : da) EXPECT_EQ(dump, db.at(what)) << what;
}

TEST(ApdataCopy, TheDemoCompanyCopiesFromSqliteToSqliteWithEveryDumpTheSame) {
  Installation source("DEMO"), target("DEMO");
  onSqlite(source);
  onSqlite(target);
  loadDemo(source);
  writeWorkFiles(source);
  auto r = copyFrom(target, source);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(apdata(target, {"dump", "INVOICE"}).out, "");
  EXPECT_NE(apdata(target, {"dump", "CHKACCT"}).out, "");  // a system file
  expectSameDumps(source, target);
}

// The store keeps duplicates in the order they were added: vouchers of one vendor
// added as 300, 100, 200 come back on the vendor key in that order, not in voucher
// order, and do so on the copy too.
TEST(ApdataCopy, DuplicatesKeepTheOrderTheyWereAddedIn) {
  Installation source, target;
  onSqlite(source);
  ASSERT_EQ(apdata(source, {"init"}).exit_code, 0);
  load(source, "INVOICE",
       "{\"VoucherNo\":\"000300\",\"VendorKey\":\"00001\"}\n{\"VoucherNo\":\"000100\",\"VendorKey\":\"00001\"}\n"
       "{\"VoucherNo\":\"000400\",\"VendorKey\":\"00002\"}\n{\"VoucherNo\":\"000200\",\"VendorKey\":\"00001\"}\n");
  auto r = copyFrom(target, source);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string order;
  for (const auto& line : {"000300", "000100", "000200", "000400"}) order += line;
  std::string got;
  const std::string dump = apdata(target, {"dump", "INVOICE", "--key", "1"}).out;
  for (size_t at = dump.find("\"VoucherNo\":\""); at != std::string::npos; at = dump.find("\"VoucherNo\":\"", at + 1))
    got += dump.substr(at + 13, 6);
  EXPECT_EQ(got, order);
}

TEST(ApdataCopy, ATargetThatHoldsRecordsIsRefusedUnlessReplaced) {
  Installation source, target;
  onSqlite(source);
  ASSERT_EQ(apdata(source, {"init"}).exit_code, 0);
  load(source, "VENDOR", "{\"VendorKey\":\"00001\",\"VendorName\":\"FROM THE SOURCE\"}\n");
  writeWorkFiles(source);
  ASSERT_EQ(apdata(target, {"init"}).exit_code, 0);
  load(target, "VENDOR", "{\"VendorKey\":\"00009\",\"VendorName\":\"OF THE TARGET\"}\n");
  load(target, "CHKFILE.2", "{\"BatchCount\":0}\n");

  auto refused = copyFrom(target, source);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "apdata: the target already holds records (VENDOR in " + target.companyDir().string() +
                             "); use --replace to replace them\n");
  EXPECT_NE(apdata(target, {"dump", "VENDOR"}).out.find("OF THE TARGET"), std::string::npos);
  EXPECT_EQ(apdata(target, {"dump", "CHKFILE.1"}).exit_code, 1);  // no work file came either
  // The blank one-record files that `apdata init` makes are no records of anyone's.
  Installation fresh;
  ASSERT_EQ(apdata(fresh, {"init"}).exit_code, 0);
  auto into_fresh = copyFrom(fresh, source);
  EXPECT_EQ(into_fresh.exit_code, 0) << into_fresh.err;
  expectSameDumps(source, fresh);

  auto replaced = copyFrom(target, source, true);
  ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
  // The target's own vendor and its own batch are gone: the target is the source.
  expectSameDumps(source, target);
  EXPECT_EQ(apdata(target, {"dump", "CHKFILE.2"}).exit_code, 1);
}

// The source's INVOICE file cannot be read whole (a record changed behind its
// index): the system store was written and the company's other files too by the
// time INVOICE is read, and all of it is rolled back.
TEST(ApdataCopy, ASourceFileThatCannotBeReadWholeWritesNothing) {
  Installation source("DEMO"), target("DEMO");
  onSqlite(source);
  loadDemo(source);
  writeWorkFiles(source);
  store::testing::runSql(source.companyDir(), "UPDATE \"f_INVOICE\" SET rec = CAST(substr(rec, 1, 5) || '000001' || "
                                              "substr(rec, 12) AS BLOB) WHERE id = 3");
  ASSERT_EQ(apdata(target, {"init"}).exit_code, 0);
  load(target, "CHKACCT", "{\"CheckBookId\":\"OURS\"}\n");
  load(target, "VENDOR", "{\"VendorKey\":\"00009\",\"VendorName\":\"OF THE TARGET\"}\n");
  load(target, "CHKFILE.1", "{\"BatchCount\":0}\n");
  const auto before = everyDump(target);

  auto r = copyFrom(target, source, true);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("apdata: INVOICE: the record store is damaged (status 2)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("; nothing was written\n"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(everyDump(target), before);
  for (std::string_view work : records::workFileNames())
    EXPECT_FALSE(testsupport::replacementLeftBeside(target, std::string(work))) << work;
}

TEST(ApdataCopy, TheSourceCannotBeTheTargetItself) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  auto r = copyFrom(inst, inst, true);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind("apdata: the source and the target are the same store (", 0), 0u) << r.err;
}

// A company moves to a server and back: SQLite, then PostgreSQL, then SQLite again.
TEST(ApdataCopy, TheDemoCompanyGoesToTheServerAndBackUnchanged) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "the run is on SQLite";
  Installation here("DEMO"), server("DEMO"), back("DEMO");
  onSqlite(here);
  onSqlite(back);
  loadDemo(here);
  writeWorkFiles(here);
  auto there = copyFrom(server, here);
  ASSERT_EQ(there.exit_code, 0) << there.err;
  auto home = copyFrom(back, server);
  ASSERT_EQ(home.exit_code, 0) << home.err;
  expectSameDumps(here, server);
  expectSameDumps(here, back);
}

}  // namespace
