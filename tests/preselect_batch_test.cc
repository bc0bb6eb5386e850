// The check batch as the pre-check selection leaves it, checked byte for byte with
// apdata: the batch written after a run, a pending batch kept or cancelled, a run
// with more qualifying vouchers than a batch holds, and a crash or a failure at
// every write of a small run, after which the batch is the old one or the whole
// new one and a restart of the selection writes it whole; and two workstations on
// one batch, where the selection and the check run exclude each other.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/support/fault_walk.h"
#include "tests/support/process.h"
#include "tests/support/work_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::Installation;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

class Company {
 public:
  explicit Company(const std::string& code = "ACME", const std::string& settings = "") : inst_(code, settings) {
    apdata({"init"});
    apdata({"load", "APACCTS", "--replace"}, R"({"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH"})" "\n");
    apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n");
  }

  std::string apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, inst_.env());
    EXPECT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    return r.out;
  }

  // Runs PRESELCT under the key script; returns the exit status. `program` may be a
  // copy of it in another folder, beside another next program.
  int preselect(const std::string& keys, std::map<std::string, std::string> extra = {},
                const fs::path& program = kBin / "PRESELCT") {
    return run(program, keys, extra, "");
  }

  // A run of `program` at a workstation of its own: keys and screens apart,
  // screens in screens<workstation>.txt.
  int runAt(const std::string& workstation, const std::string& program, const std::string& keys) {
    return run(kBin / program, keys, {}, workstation);
  }

  // Voucher number and PayStatus of every voucher, in voucher order.
  std::string marks(const std::string& file = "INVOICE") {
    std::string seen;
    std::istringstream lines(apdata({"dump", file}));
    for (std::string line; std::getline(lines, line);) {
      const auto no = line.find("\"VoucherNo\":\"") + 13;
      const auto status = line.find("\"PayStatus\":\"") + 13;
      seen += line.substr(no, 6) + (line[status] == '"' ? ' ' : line[status]) + "\n";
    }
    return seen;
  }

  std::string batch(const std::string& name = "CHKFILE.1") { return testsupport::workFileBytes(inst_, name); }
  std::string screens(const std::string& workstation = "") {
    return readFile(inst_.root() / ("screens" + workstation + ".txt"));
  }
  const std::string& lastError() const { return last_err_; }
  const Installation& installation() const { return inst_; }

 private:
  int run(const fs::path& program, const std::string& keys, std::map<std::string, std::string> extra,
          const std::string& workstation) {
    const fs::path script = inst_.root() / ("keys" + workstation + ".txt");
    std::ofstream(script) << keys;
    auto env = inst_.env();
    env["AP_KEYS"] = script.string();
    env["AP_SCREEN"] = (inst_.root() / ("screens" + workstation + ".txt")).string();
    // A workstation reads a settings file of its own that names the same drives and
    // the same store: two desks share the books and their locks, not one settings file.
    if (!workstation.empty()) env["AP_SYSTEM"] = workstationSettings(workstation).string();
    env.merge(extra);
    const auto r = runProcess({program.string()}, "", env, inst_.root());
    if (workstation.empty()) last_err_ = r.err;
    return r.exit_code;
  }

  fs::path workstationSettings(const std::string& workstation) const {
    const fs::path own = inst_.root() / ("apsystem-" + workstation + ".toml");
    if (!fs::exists(own)) fs::copy_file(inst_.settingsFile(), own);
    return own;
  }

  Installation inst_;
  std::string last_err_;
};

std::string voucherLine(const std::string& no, double amount, const std::string& pay_status = "") {
  return R"({"VendorKey": "00100", "VoucherNo": ")" + no + R"(", "DueDate": "890701", "InvoiceNo": "A", "InvoiceAmount": )" +
         std::to_string(amount) + R"(, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "PayStatus": ")" +
         pay_status + R"(", "CheckDate": "000000"})" "\n";
}

// Mode 1, cash account 1, due and discount dates of today, the report on a disk file,
// then "3. Return to menu after saving selections."
const std::string kPayAllAndSave = "1<Enter>1<Enter><Enter><Enter>D<Enter>RUN<Enter>3<Enter>";

const std::string kBatchOfTwo = std::string("\x03\x00", 2) + std::string(8, ' ') + "000010" + std::string(4, '\0') +
                                "000020" + std::string(4, '\0');

TEST(CheckBatch, ARunWritesTheCountRecordAndTheEntriesAndMarksTheVouchers) {
  Company c;
  c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50, "s") + voucherLine("000030", 70, "H"));
  ASSERT_EQ(c.preselect(kPayAllAndSave), 0) << c.lastError();
  EXPECT_EQ(c.batch(), kBatchOfTwo);
  EXPECT_EQ(c.apdata({"dump", "CHKFILE.1"}),
            "{\"BatchCount\":3}\n{\"BatchVoucherNo\":\"000010\",\"BatchCheckNo\":0.0}\n"
            "{\"BatchVoucherNo\":\"000020\",\"BatchCheckNo\":0.0}\n");
  // The lower-case mark is written again as "S"; the held voucher keeps its "H".
  EXPECT_EQ(c.marks(), "000010S\n000020S\n000030H\n");
  EXPECT_FALSE(testsupport::replacementLeftBeside(c.installation(), "CHKFILE.1"));
}

TEST(CheckBatch, APendingBatchIsKeptWithF10AndEscIsIgnoredAtTheWarning) {
  Company c;
  c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
  ASSERT_EQ(c.preselect(kPayAllAndSave), 0);
  ASSERT_EQ(c.batch(), kBatchOfTwo);
  // Esc at the warning does nothing; F10 goes back to the cash account; Esc there
  // returns to the menu and Esc at the menu ends the program.
  EXPECT_EQ(c.preselect("1<Enter>1<Enter><Esc><F10><Esc><Esc>"), 0);
  EXPECT_EQ(c.batch(), kBatchOfTwo);
  const std::string s = c.screens();
  EXPECT_NE(s.find("\nWARNING!!! - Vouchers Previously Selected For Payment\n"
                   "Press <F10> to select a new cash account or <F2> to cancel previous check batch\n"),
            std::string::npos);
}

TEST(CheckBatch, F2CancelsThePendingBatchAndLeavingAfterwardsKeepsItEmpty) {
  Company c;
  c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
  ASSERT_EQ(c.preselect(kPayAllAndSave), 0);
  EXPECT_EQ(c.preselect("1<Enter>1<Enter><F2><Esc><Esc>"), 0);
  EXPECT_TRUE(testsupport::workFileExists(c.installation(), "CHKFILE.1"));
  EXPECT_EQ(c.batch(), "");
  // Cancelling deletes only the batch: the vouchers stay selected for modes 2 and 4.
  EXPECT_EQ(c.marks(), "000010S\n000020S\n");
}

TEST(CheckBatch, MarksOfAModeOneRunThatWasNotSavedAreSelectedByAModeTwoRun) {
  Company c;
  c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50) + voucherLine("000030", 70, "H"));
  // Mode 1, then "2. Reselect report options.": no batch, but the marks stay.
  ASSERT_EQ(c.preselect("1<Enter>1<Enter><Enter><Enter>D<Enter>RUN<Enter>2<Enter><Esc>"), 0) << c.lastError();
  EXPECT_EQ(c.batch(), "");
  EXPECT_EQ(c.marks(), "000010S\n000020S\n000030H\n");
  c.apdata({"load", "INVOICE"}, voucherLine("000040", 30));  // a voucher entered since: not marked
  ASSERT_EQ(c.preselect("2<Enter>1<Enter><Enter><Enter>D<Enter>RUN<Enter>3<Enter>"), 0) << c.lastError();
  EXPECT_EQ(c.batch(), kBatchOfTwo);
  EXPECT_EQ(c.marks(), "000010S\n000020S\n000030H\n000040 \n");
}

TEST(CheckBatch, TheSingleFundWarningEndsTheProgramOnEscAndIgnoresF10) {
  Company c("FUND1");
  c.apdata({"load", "SFINV"}, voucherLine("000010", 100));
  ASSERT_EQ(c.preselect("1<Enter><Enter><Enter>C<Enter>D<Enter>RUN<Enter>3<Enter>"), 0) << c.lastError();
  const std::string batch = c.batch("FUNDCHKS");
  EXPECT_EQ(batch, std::string("\x02\x00", 2) + std::string(8, ' ') + "000010" + std::string(4, '\0'));
  EXPECT_EQ(c.preselect("1<Enter><F10><Esc>"), 0);
  EXPECT_EQ(c.batch("FUNDCHKS"), batch);
  EXPECT_NE(c.screens().find("\nPress <F2> to cancel previous check batch or <ESC> to return to the menu.\n"),
            std::string::npos);
}

// "1. Print A/P checks." writes the batch and starts the check run in this program's
// place, from this program's folder, after clearing the screen.
TEST(CheckBatch, PrintChecksWritesTheBatchAndStartsTheCheckRun) {
  Company c;
  c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
  const fs::path folder = c.installation().root() / "programs";
  fs::create_directories(folder);
  testsupport::copyProgram(kBin, "PRESELCT", folder);
  testsupport::copyProgram(kBin, "keytest", folder, "PAYRUN");  // stands in for the check run
  const std::string keys = "1<Enter>1<Enter><Enter><Enter>D<Enter>RUN<Enter>1<Enter>A<Esc><Esc>";
  ASSERT_EQ(c.preselect(keys, {}, folder / "PRESELCT"), 0) << c.lastError();
  EXPECT_EQ(c.batch(), kBatchOfTwo);
  const std::string s = c.screens();
  const auto next = s.find(" Key Test");
  ASSERT_NE(next, std::string::npos);
  EXPECT_NE(s.find("key code 65", next), std::string::npos);
}

TEST(CheckBatch, AMissingCheckRunAsksForTheProgramDiskWithTheBatchWritten) {
  Company c;
  c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
  const fs::path folder = c.installation().root() / "programs";
  fs::create_directories(folder);
  testsupport::copyProgram(kBin, "PRESELCT", folder);
  const std::string keys = "1<Enter>1<Enter><Enter><Enter>D<Enter>RUN<Enter>1<Enter><Enter>";
  EXPECT_EQ(c.preselect(keys, {}, folder / "PRESELCT"), 3);  // asked again until the keys ran out
  EXPECT_EQ(c.batch(), kBatchOfTwo);
  const std::string s = c.screens();
  const auto first = s.find("Mount the proper program disk in default drive.");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(s.find("Mount the proper program disk in default drive.", first + 1), std::string::npos);
}

TEST(CheckBatch, MoreThanABatchHoldsTakesTheFirst800AndTellsHowManyAreLeft) {
  Company c;
  std::string vouchers;
  for (int i = 1; i <= 803; ++i) {
    char no[8];
    std::snprintf(no, sizeof no, "%05d0", i);
    vouchers += voucherLine(no, 1);
  }
  c.apdata({"load", "INVOICE"}, vouchers);
  ASSERT_EQ(c.preselect(kPayAllAndSave), 0) << c.lastError();
  const std::string b = c.batch();
  ASSERT_EQ(b.size(), 801u * 10);
  EXPECT_EQ(b.substr(0, 2), std::string("\x21\x03", 2));  // 801
  EXPECT_EQ(b.substr(10, 6), "000010");
  EXPECT_EQ(b.substr(800 * 10, 6), "008000");
  const std::string marks = c.marks();
  EXPECT_NE(marks.find("008000S\n008010 \n008020 \n008030 \n"), std::string::npos);
  const std::string report = readFile(c.installation().companyDir() / "RUN.OUT");
  EXPECT_NE(report.find("*** Paid Invoice(s) Amt                                                  800.00\r\n"), std::string::npos);
  EXPECT_NE(report.find("*** 3 qualifying voucher(s) left for the next run: the batch holds 800\r\n"), std::string::npos);
  EXPECT_NE(c.screens().find("3 qualifying voucher(s) left for the next run: the batch holds 800"), std::string::npos);
}

TEST(CheckBatch, TheSeparatedReportListsOnlyTheVouchersItsFullBatchTakes) {
  Company c("FUND1");
  std::string vouchers, lines;
  for (int i = 1; i <= 802; ++i) {
    char no[8];
    std::snprintf(no, sizeof no, "%05d0", i);
    vouchers += voucherLine(no, 1);
    lines += std::string(R"({"CompanyCode": "PROP1", "VoucherNo": ")") + no + R"(", "DistAmount": 1.0, "VendorKey": "00100"})" "\n";
  }
  c.apdata({"load", "SFINV"}, vouchers);
  c.apdata({"load", "SFDISTR"}, lines);
  ASSERT_EQ(c.preselect("1<Enter><Enter><Enter>S<Enter>D<Enter>RUN<Enter>3<Enter>"), 0) << c.lastError();
  const std::string b = c.batch("FUNDCHKS");
  ASSERT_EQ(b.size(), 801u * 10);
  EXPECT_EQ(b.substr(800 * 10, 6), "008000");
  const std::string report = readFile(c.installation().companyDir() / "RUN.OUT");
  EXPECT_NE(report.find("  00800 A"), std::string::npos);
  EXPECT_EQ(report.find("  00801 A"), std::string::npos);
  EXPECT_NE(report.find("*** Paid Invoice(s) Amt                                                  800.00\r\n"), std::string::npos);
  EXPECT_NE(report.find("*** Remaining A/P                                                          2.00\r\n"), std::string::npos);
  EXPECT_NE(report.find("*** 2 qualifying voucher(s) left for the next run: the batch holds 800\r\n"), std::string::npos);
}

// Two vouchers to mark (two updates), then the batch written beside the old one:
// emptying the new file, three records, and the rename. The old batch is one the
// check run has consumed, with an entry left behind it.
class CrashWalk : public ::testing::Test {
 protected:
  static constexpr int kWrites = 7;
  const std::string old_batch_ = std::string(2, '\0') + std::string(8, ' ') + "000099" + std::string(4, '\0');

  void prepare(Company& c) {
    c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
    testsupport::putWorkFile(c.installation(), "CHKFILE.1", old_batch_);
  }
};

TEST_F(CrashWalk, TheRunMakesTheWritesTheWalkExpects) {
  Company c;
  prepare(c);
  const fs::path count = c.installation().root() / "count";
  ASSERT_EQ(c.preselect(kPayAllAndSave, testsupport::countWritesInto(count)), 0) << c.lastError();
  EXPECT_EQ(readFile(count), "writes " + std::to_string(kWrites) + "\n");
  EXPECT_EQ(c.batch(), kBatchOfTwo);
}

TEST_F(CrashWalk, AKillAtAnyWriteLeavesTheOldBatchOrTheWholeNewOneAndARestartWritesIt) {
  for (int n = 1; n <= kWrites; ++n) {
    Company c;
    prepare(c);
    ASSERT_EQ(c.preselect(kPayAllAndSave, testsupport::faultAt(n)), 128 + 9) << "write " << n;
    const std::string batch = c.batch();
    EXPECT_TRUE(batch == old_batch_ || batch == kBatchOfTwo) << "after a kill at write " << n;
    EXPECT_EQ(batch == kBatchOfTwo, n > kWrites) << "the new batch is in place only after its rename, write " << n;
    // The store opens and every mark made before the kill is there.
    EXPECT_EQ(c.marks(), n == 1 ? "000010 \n000020 \n" : n == 2 ? "000010S\n000020 \n" : "000010S\n000020S\n")
        << "after a kill at write " << n;
    ASSERT_EQ(c.preselect(kPayAllAndSave), 0) << "restart after write " << n << ": " << c.lastError();
    EXPECT_EQ(c.batch(), kBatchOfTwo) << "restart after a kill at write " << n;
    EXPECT_EQ(c.marks(), "000010S\n000020S\n");
  }
}

TEST_F(CrashWalk, AFailingWriteEndsOnItsScreenWithTheOldBatchInPlace) {
  for (int n = 1; n <= kWrites; ++n) {
    Company c;
    prepare(c);
    // A store write fails with status 2 and ends on the record-manager screen; a
    // work-file write fails as a full disk, whose screen the script leaves with Esc.
    const int exit_code = c.preselect(kPayAllAndSave + "<Esc>", testsupport::faultAt(n, 2));
    EXPECT_NE(exit_code, 0) << "write " << n;
    EXPECT_EQ(c.batch(), old_batch_) << "after a failure at write " << n;
    const std::string s = c.screens();
    if (n <= 2) EXPECT_NE(s.find("Btrieve Error -  2 on INVOICE"), std::string::npos) << "write " << n;
    else EXPECT_NE(s.find("Disk Full Error"), std::string::npos) << "write " << n;
  }
}

TEST(CheckBatch, AKillWhileCancellingAPendingBatchLeavesItWholeOrEmpty) {
  // Cancelling replaces the batch by an empty file: emptying the file beside it, then
  // the rename. A kill at either leaves the pending batch whole.
  for (int n = 1; n <= 3; ++n) {
    Company c;
    c.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
    ASSERT_EQ(c.preselect(kPayAllAndSave), 0);
    const int exit_code = c.preselect("1<Enter>1<Enter><F2><Esc><Esc>", testsupport::faultAt(n));
    if (n <= 2) {
      EXPECT_EQ(exit_code, 128 + 9) << "write " << n;
      EXPECT_EQ(c.batch(), kBatchOfTwo) << "after a kill at write " << n;
    } else {
      EXPECT_EQ(exit_code, 0) << "the cancel makes two writes only";
      EXPECT_EQ(c.batch(), "");
    }
  }
}

// The separated report of the single fund writes more kinds of writes: the lines of
// a partial payment copied to SFWORK.TMP twice (three records each), the removal of a
// line whose voucher is gone, the marks of the batch's second pass (two updates), the
// batch beside the old one (emptying, three records, the rename), and the removal of
// SFWORK.TMP at program end.
class SeparatedCrashWalk : public ::testing::Test {
 protected:
  static constexpr int kWrites = 3 + 1 + 3 + 2 + 5 + 1;
  static constexpr int kRename = 14;
  const std::string old_batch_ = std::string(2, '\0') + std::string(8, ' ') + "000099" + std::string(4, '\0');
  const std::string new_batch_ = std::string("\x03\x00", 2) + std::string(8, ' ') + "000010" + std::string(4, '\0') +
                                 "000020" + std::string(4, '\0');
  const std::string keys_ = "1<Enter>073189<Enter>072589<Enter>S<Enter>D<Enter>SEP<Enter>3<Enter>";
  const std::string lines_after_ = "000010\n000010\n000020\n000020\n000020\n000030\n000040\n";

  void prepare(Company& c) {
    c.apdata({"load", "VENDOR"}, R"({"VendorKey": "00200", "VendorName": "SMITH/JOHN"})" "\n");
    c.apdata({"load", "LORNFILE"}, R"({"CompanyCode": "PROP1", "CompanyTitle": "MAPLE APARTMENTS"})" "\n");
    c.apdata({"load", "SFINV"},
             R"({"VendorKey": "00100", "VoucherNo": "000010", "DueDate": "890710", "InvoiceNo": "A-1", "InvoiceAmount": 1000.0, "InvoiceDate": "890610", "DiscountDate": "890720", "DiscountAmount": 20.0, "CashAccount": "1", "CheckDate": "000000"})" "\n"
             R"({"VendorKey": "00100", "VoucherNo": "000020", "DueDate": "890705", "InvoiceNo": "A-2", "InvoiceAmount": 300.0, "InvoiceDate": "890605", "DiscountDate": "000000", "PartialPayAmount": 100.0, "CashAccount": "1", "CheckDate": "000000"})" "\n"
             R"({"VendorKey": "00200", "VoucherNo": "000030", "DueDate": "890801", "InvoiceNo": "B-1", "InvoiceAmount": 250.0, "InvoiceDate": "890701", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n"
             R"({"VendorKey": "00200", "VoucherNo": "000040", "DueDate": "890701", "InvoiceNo": "B-2", "InvoiceAmount": 80.0, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "PayStatus": "H", "CheckDate": "000000"})" "\n");
    std::string lines;
    for (const auto& [company, voucher, vendor, amount] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"PROP1", "000010", "00100", "600"}, {"PROP2", "000010", "00100", "400"}, {"PROP1", "000020", "00100", "100"},
             {"PROP1", "000020", "00100", "50"}, {"PROP2", "000020", "00100", "150"}, {"PROP1", "000030", "00200", "250"},
             {"PROP2", "000040", "00200", "80"}, {"PROP1", "000099", "00200", "5"}})
      lines += R"({"CompanyCode": ")" + company + R"(", "VoucherNo": ")" + voucher + R"(", "DistAmount": )" + amount +
               R"(, "VendorKey": ")" + vendor + "\"}\n";
    c.apdata({"load", "SFDISTR"}, lines);
    testsupport::putWorkFile(c.installation(), "FUNDCHKS", old_batch_);
  }

  // The voucher numbers of the distribution lines, in voucher order.
  static std::string lineVouchers(Company& c) {
    std::string seen;
    std::istringstream lines(c.apdata({"dump", "SFDISTR"}));
    for (std::string line; std::getline(lines, line);) seen += line.substr(line.find("\"VoucherNo\":\"") + 13, 6) + "\n";
    return seen;
  }
};

TEST_F(SeparatedCrashWalk, TheRunMakesTheWritesTheWalkExpects) {
  Company c("FUND1");
  prepare(c);
  const fs::path count = c.installation().root() / "count";
  ASSERT_EQ(c.preselect(keys_, testsupport::countWritesInto(count)), 0) << c.lastError();
  EXPECT_EQ(readFile(count), "writes " + std::to_string(kWrites) + "\n");
  EXPECT_EQ(c.batch("FUNDCHKS"), new_batch_);
  EXPECT_EQ(lineVouchers(c), lines_after_);
  EXPECT_FALSE(testsupport::workFileExists(c.installation(), "SFWORK.TMP"));
}

TEST_F(SeparatedCrashWalk, AKillAtAnyWriteLeavesTheOldBatchOrTheWholeNewOneAndARestartWritesIt) {
  for (int n = 1; n <= kWrites; ++n) {
    Company c("FUND1");
    prepare(c);
    ASSERT_EQ(c.preselect(keys_, testsupport::faultAt(n)), 128 + 9) << "write " << n;
    EXPECT_EQ(c.batch("FUNDCHKS"), n > kRename ? new_batch_ : old_batch_) << "after a kill at write " << n;
    lineVouchers(c);  // the store opens and reads whole
    // After the rename the new batch is pending: the restart cancels it and selects again.
    const std::string restart = n > kRename ? "1<Enter><F2>" + keys_.substr(8) : keys_;
    ASSERT_EQ(c.preselect(restart), 0) << "restart after write " << n << ": " << c.lastError();
    EXPECT_EQ(c.batch("FUNDCHKS"), new_batch_) << "restart after a kill at write " << n;
    EXPECT_EQ(lineVouchers(c), lines_after_) << "restart after a kill at write " << n;
    EXPECT_EQ(c.marks("SFINV"), "000010S\n000020S\n000030 \n000040H\n") << "restart after a kill at write " << n;
  }
}

// Two workstations on one batch. Logical printer 1 is a FIFO nobody reads yet: a
// program that starts printing on it stops in the open, holding the batch's lock,
// until the test lets it print.
class TwoWorkstations : public ::testing::Test {
 protected:
  TwoWorkstations() : c_("ACME", "[printer.1]\ntype = \"parallel\"\ndevice = \"LPT1.FIFO\"\n") {
    c_.apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY"})" "\n");
    c_.apdata({"load", "INVOICE"}, voucherLine("000010", 100) + voucherLine("000020", 50));
    EXPECT_EQ(mkfifo(fifo().c_str(), 0600), 0);
  }
  ~TwoWorkstations() override {
    letPrint();  // a failed test must not leave a program stopped in the open
    if (first_.joinable()) first_.join();
    if (reader_ >= 0) ::close(reader_);
  }

  fs::path fifo() const { return c_.installation().root() / "LPT1.FIFO"; }

  // Starts `program` at the first workstation; it stops when it starts printing.
  void startFirst(const std::string& program, const std::string& keys) {
    first_ = std::thread([this, program, keys] { first_exit_ = c_.runAt("first", program, keys); });
  }

  // Whether the lock service shows the batch held by `holder` within ten seconds.
  bool heldBy(const std::string& holder) {
    for (int i = 0; i < 400; ++i) {
      if (c_.apdata({"lock", "show"}).find(" " + holder + " pid ") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  // Opens the FIFO for reading and writing, so the stopped open passes (and any
  // later one); the few kilobytes printed stay in the pipe.
  void letPrint() {
    if (reader_ < 0) reader_ = ::open(fifo().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }

  // Lets the first workstation print and waits for it; its exit status.
  int finishFirst() {
    letPrint();
    first_.join();
    return first_exit_;
  }

  Company c_;
  std::thread first_;
  int first_exit_ = -1;
  int reader_ = -1;
};

// While a check run prints the pending batch, a selection on that cash account is
// refused before it shows the batch: F2 cannot cancel it there, nothing is written,
// and Enter only asks for another cash account, refused again. The check run then
// pays each voucher once.
TEST_F(TwoWorkstations, ASelectionIsRefusedWhileTheCheckRunPrintsTheBatch) {
  ASSERT_EQ(c_.preselect(kPayAllAndSave), 0) << c_.lastError();
  ASSERT_EQ(c_.batch(), kBatchOfTwo);
  startFirst("PAYRUN", "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter><F10>Y<Enter>2<Enter>");
  const bool held = heldBy("PAYRUN ACME");
  EXPECT_TRUE(held) << "the check run never took the batch";
  if (held) {
    EXPECT_EQ(c_.runAt("second", "PRESELCT", "1<Enter>1<Enter><F2><Enter>1<Enter><Esc>"), 0);
    const std::string second = c_.screens("second");
    const std::string refused = "The check batch of this cash account is in use at another workstation.";
    const auto first_refusal = second.find(refused);
    EXPECT_NE(first_refusal, std::string::npos) << second;
    EXPECT_NE(second.find(refused, first_refusal + 1), std::string::npos) << "Enter and the same account again";
    EXPECT_NE(second.find("Held by PAYRUN ACME pid "), std::string::npos);
    EXPECT_EQ(second.find("WARNING!!! - Vouchers Previously Selected For Payment"), std::string::npos) << second;
    EXPECT_EQ(c_.batch(), kBatchOfTwo) << "the selection changed the batch the check run prints";
  }
  EXPECT_EQ(finishFirst(), 0);
  EXPECT_EQ(c_.apdata({"dump", "CHKFILE.1"}).rfind(R"({"BatchCount":0})", 0), 0u);
  // Both vouchers paid on the checks of this run; the batch is free again and has nothing pending.
  std::istringstream vouchers(c_.apdata({"dump", "INVOICE"}));
  int paid = 0;
  for (std::string line; std::getline(vouchers, line);) paid += line.find(R"("CheckDate":"890715")") != std::string::npos;
  EXPECT_EQ(paid, 2);
  EXPECT_EQ(c_.runAt("third", "PRESELCT", "1<Enter>1<Enter><Esc><Esc>"), 0);
  EXPECT_EQ(c_.screens("third").find("Held by"), std::string::npos);
}

// While a selection works on a cash account (here it prints its report), a check
// run on that account is refused and told who holds the batch; the selection then
// writes its batch whole.
TEST_F(TwoWorkstations, ACheckRunIsRefusedWhileTheSelectionHoldsTheBatch) {
  startFirst("PRESELCT", "1<Enter>1<Enter><Enter><Enter><F10>3<Enter>");
  const bool held = heldBy("PRESELCT ACME");
  EXPECT_TRUE(held) << "the selection never took the batch";
  if (held) {
    // Enter to choose another cash account, Esc there to end.
    EXPECT_EQ(c_.runAt("second", "PAYRUN", "1<Enter><Enter><Esc>"), 0);
    const std::string second = c_.screens("second");
    EXPECT_NE(second.find("The check batch of this cash account is being printed at another workstation."),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("Held by PRESELCT ACME pid "), std::string::npos);
    EXPECT_EQ(second.find("Would you like your company name"), std::string::npos) << "the check run went on";
  }
  EXPECT_EQ(finishFirst(), 0);
  EXPECT_EQ(c_.batch(), kBatchOfTwo);
}

}  // namespace
