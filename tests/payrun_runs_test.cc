// The check run over whole runs of the real program on a real store: a crash at
// every write point of a small run, followed by the restart the operator makes,
// leaves every voucher recorded once, every check posted once, the balance exact
// and the batch consumed, and the restart prints the check detail overflow the
// crash kept it from printing; two check runs of two companies posting to one check
// book at the same time leave its balance exact; a second run on the same batch is
// refused while the first holds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <atomic>

#include <nlohmann/json.hpp>
#include <set>

#include "tests/env/testenv.h"
#include "tests/support/fault_walk.h"
#include "tests/support/process.h"
#include "tests/support/work_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

const char* kFullRun = "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>";
const char* kReprintAll =
    "1<Enter>N<Enter><Enter>Y<Enter>Y<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>";

// A company with the check-book link on, its cash account 1 behind BANK1.
class CheckBook {
 public:
  explicit CheckBook(const std::string& company = "ACME", const std::string& settings = "checkbook_link = true")
      : inst_(company, settings) {}

  std::string apdata(std::vector<std::string> args, const std::string& input = "",
                     const fs::path& settings = {}) {
    args.insert(args.begin(), (kBin / "apdata").string());
    auto env = inst_.env();
    if (!settings.empty()) env["AP_SYSTEM"] = settings.string();
    const auto r = runProcess(args, input, env);
    EXPECT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    return r.out;
  }

  void company(const std::string& code, const fs::path& settings = {}) {
    apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY"})" "\n",
           settings);
    apdata({"load", "APACCTS", "--replace"},
           R"({"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH"})" "\n", settings);
    apdata({"load", "CHKXREF"},
           R"({"CompanyCode": ")" + code + R"(", "XrefCashAccount": "1010", "XrefCashSub": "0000", "CheckBookId": "BANK1"})" "\n",
           settings);
  }

  // Runs PAYRUN under the keys; returns the exit status.
  int payrun(const std::string& keys, std::map<std::string, std::string> extra = {}, const fs::path& settings = {},
             const std::string& tag = "") {
    const fs::path key_file = inst_.root() / ("keys" + tag + ".txt");
    std::ofstream(key_file) << keys;
    auto env = inst_.env();
    if (!settings.empty()) env["AP_SYSTEM"] = settings.string();
    env["AP_KEYS"] = key_file.string();
    env["AP_SCREEN"] = (inst_.root() / ("screens" + tag + ".txt")).string();
    env.merge(extra);
    const auto r = runProcess({(kBin / "PAYRUN").string()}, "", env, inst_.root());
    err_ = r.err;
    return r.exit_code;
  }

  // What a check run changes, as apdata shows it.
  std::string books() {
    return apdata({"dump", "INVOICE"}) + apdata({"dump", "INVDESC"}) + apdata({"dump", "CHKACCT"}) +
           apdata({"dump", "CHKTRAN"}) + apdata({"dump", "CHKFILE.1"}) + apdata({"dump", "PAYSTEP"}) +
           apdata({"dump", "PAYCHKS"});
  }

  const testsupport::Installation& inst() const { return inst_; }
  const std::string& err() const { return err_; }

 private:
  testsupport::Installation inst_;
  std::string err_;
};

// Two vendors: a discount taken and a partial payment on one check, an own check
// for the other. Checks 1001 (980.00 + 40.00) and 1002 (300.00).
void smallRun(CheckBook& b) {
  b.apdata({"init"});
  b.company("ACME");
  b.apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n"
                               R"({"VendorKey": "00200", "VendorName": "BAKER PAPER"})" "\n");
  b.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceNo": "A-1", "InvoiceAmount": 1000.0, "InvoiceDate": "890601", "DiscountDate": "890720", "DiscountAmount": 20.0, "CashAccount": "1", "CheckDate": "000000"})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000020", "InvoiceNo": "A-2", "InvoiceAmount": 100.0, "InvoiceDate": "890602", "DiscountDate": "000000", "PartialPayAmount": 40.0, "CashAccount": "1", "CheckDate": "000000"})" "\n"
           R"({"VendorKey": "00200", "VoucherNo": "000030", "InvoiceNo": "B-1", "InvoiceAmount": 300.0, "InvoiceDate": "890603", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000", "Recurring": "B"})" "\n");
  b.apdata({"load", "INVDESC"}, R"({"VoucherNo": "000020", "VoucherDescription": "PARTS"})" "\n");
  b.apdata({"load", "CHKACCT"}, R"({"CheckBookId": "BANK1", "CheckBookBalance": 5000.0})" "\n");
  b.apdata({"load", "CHKFILE.1"}, R"({"BatchCount": 4})" "\n" R"({"BatchVoucherNo": "000010"})" "\n"
                                  R"({"BatchVoucherNo": "000020"})" "\n" R"({"BatchVoucherNo": "000030"})" "\n");
}

TEST(CheckRunCrash, ACrashAtAnyWriteAndTheRestartRecordAndPostEveryCheckOnce) {
  CheckBook clean;
  smallRun(clean);
  const fs::path count = clean.inst().root() / "writes.txt";
  ASSERT_EQ(clean.payrun(kFullRun, testsupport::countWritesInto(count)), 0) << clean.err();
  const std::string after = clean.books();
  // The clean run itself: 5000.00 - 1020.00 - 300.00, two transactions, the part
  // voucher 000021 of 40.00, the batch consumed and no journal left.
  EXPECT_NE(after.find(R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":3680.0})"), std::string::npos)
      << after;
  EXPECT_NE(after.find(R"("VoucherNo":"000021")"), std::string::npos);
  EXPECT_NE(after.find(R"({"BatchCount":0})"), std::string::npos);
  EXPECT_EQ(clean.apdata({"dump", "PAYSTEP"}), "");
  std::istringstream tran(clean.apdata({"dump", "CHKTRAN"}));
  int transactions = 0;
  for (std::string line; std::getline(tran, line);) ++transactions;
  EXPECT_EQ(transactions, 2);

  const long total = testsupport::countedWrites(count);
  ASSERT_GT(total, 10);
  testsupport::forEachWrite(1, total, [&](long n) {
    CheckBook b;
    smallRun(b);
    EXPECT_NE(b.payrun(kFullRun, testsupport::faultAt(n)), 0) << "write " << n;
    // The restart the operator makes: the interrupted recording is finished when the
    // cash account is chosen; a batch still pending is printed again from the start.
    const bool journal = !b.apdata({"dump", "PAYSTEP"}).empty();
    const bool consumed = b.apdata({"dump", "CHKFILE.1"}).rfind(R"({"BatchCount":0})", 0) == 0;
    const std::string keys = journal ? "1<Enter><Enter><Esc>" : consumed ? "1<Enter><Esc>" : kReprintAll;
    EXPECT_EQ(b.payrun(keys), 0) << "write " << n << ": " << b.err();
    EXPECT_EQ(b.books(), after) << "after a crash at write " << n;
  });
}

TEST(CheckRunLock, AnAccountLockHeldElsewhereIsRetriedOnEnterUntilItIsFree) {
  CheckBook b;
  smallRun(b);
  std::thread holder([&] { b.apdata({"lock", "hold", "BANK1", "2.5"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Enter retries the refused lock; the Enters left over are ignored by the end menu.
  const std::string keys = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 8) +
                           "<Enter><Enter><Enter><Enter><Enter><Enter>2<Enter>";
  EXPECT_EQ(b.payrun(keys), 0) << b.err();
  holder.join();
  std::ifstream in(b.inst().root() / "screens.txt");
  std::stringstream transcript;
  transcript << in.rdbuf();
  EXPECT_NE(transcript.str().find("Cannot lock checking account record. Press <ENTER> to retry."), std::string::npos);
  EXPECT_EQ(b.apdata({"dump", "CHKACCT"}), R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":3680.0})" "\n");
}

// Two workstations on one cash account: while the first run holds the batch (here
// it waits at a check-book lock another program holds), a second run that opens
// the batch is refused, says who holds it and changes nothing; the first run then
// pays each voucher once, and once it has ended the batch is free again.
TEST(CheckRunConcurrency, ASecondRunOnTheSameBatchIsRefusedWhileTheFirstHoldsIt) {
  CheckBook b;
  smallRun(b);
  std::thread holder([&] { b.apdata({"lock", "hold", "BANK1", "8"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string keys = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 8);
  for (int i = 0; i < 40; ++i) keys += "<Enter>";
  int first = -1;
  std::thread first_run([&] { first = b.payrun(keys + "2<Enter>", {}, {}, "first"); });
  const fs::path first_screens = b.inst().root() / "screensfirst.txt";
  for (int i = 0; i < 240 && readFile(first_screens).find("Cannot lock checking account record.") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const bool waiting = readFile(first_screens).find("Cannot lock checking account record.") != std::string::npos;
  EXPECT_TRUE(waiting) << "the first run never reached the posting";

  if (waiting) {
    // Enter to choose another cash account, Esc there to end.
    EXPECT_EQ(b.payrun("1<Enter><Enter><Esc>", {}, {}, "second"), 0) << b.err();
    const std::string second = readFile(b.inst().root() / "screenssecond.txt");
    EXPECT_NE(second.find("The check batch of this cash account is being printed at another workstation."),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("Held by PAYRUN ACME pid "), std::string::npos);
    EXPECT_EQ(second.find("Would you like your company name"), std::string::npos) << "the second run went on";
  }

  first_run.join();
  holder.join();
  EXPECT_EQ(first, 0) << b.err();
  EXPECT_EQ(b.apdata({"dump", "CHKACCT"}), R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":3680.0})" "\n");
  std::istringstream tran(b.apdata({"dump", "CHKTRAN"}));
  int transactions = 0;
  for (std::string line; std::getline(tran, line);) ++transactions;
  EXPECT_EQ(transactions, 2);
  EXPECT_EQ(b.payrun("1<Enter><Esc>", {}, {}, "third"), 0);
  EXPECT_NE(readFile(b.inst().root() / "screensthird.txt").find("No vouchers selected for desired cash account."),
            std::string::npos);
}

TEST(CheckRunFailure, AFailedWriteAfterTheConfirmationEndsTheRunAndTheRestartFinishesIt) {
  CheckBook clean;
  smallRun(clean);
  const fs::path printing = clean.inst().root() / "printing.txt", count = clean.inst().root() / "writes.txt";
  // The writes of the printing: the run up to the confirmation, left there with Esc.
  const std::string to_confirmation = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 16) + "<Esc>";
  ASSERT_EQ(clean.payrun(to_confirmation, testsupport::countWritesInto(printing)), 0) << clean.err();
  CheckBook whole;
  smallRun(whole);
  ASSERT_EQ(whole.payrun(kFullRun, testsupport::countWritesInto(count)), 0) << whole.err();
  const std::string after = whole.books();
  const long first = testsupport::countedWrites(printing) + 1, total = testsupport::countedWrites(count);
  ASSERT_LT(first, total);
  testsupport::forEachWrite(first, total, [&](long n) {
    CheckBook b;
    smallRun(b);
    // A failing store write ends the run on the record-manager error screen (1); a
    // failing work-file write shows the disk-full screen, whose Enter retries it, and
    // the run then waits at the end menu for keys the script no longer has (3); the
    // last two, program end's deletions of CHKBOOK.TMP and OVERFLOW.TMP, are let go.
    const int status = b.payrun(kFullRun, testsupport::faultAt(n, 2));
    EXPECT_TRUE(status == 1 || status == 3 || (status == 0 && n > total - 2)) << "write " << n << ": " << status;
    const bool journal = !b.apdata({"dump", "PAYSTEP"}).empty();
    const bool consumed = b.apdata({"dump", "CHKFILE.1"}).rfind(R"({"BatchCount":0})", 0) == 0;
    const std::string keys = journal ? "1<Enter><Enter><Esc>" : consumed ? "1<Enter><Esc>" : kReprintAll;
    EXPECT_EQ(b.payrun(keys), 0) << "write " << n << ": " << b.err();
    EXPECT_EQ(b.books(), after) << "after a failure at write " << n;
  });
}

// Sixteen vouchers of one vendor on one check: the last two do not fit on its stub
// and go to the check detail overflow.
void overflowRun(CheckBook& b) {
  b.apdata({"init"});
  b.company("ACME");
  b.apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n");
  std::string invoices, batch = R"({"BatchCount": 17})" "\n";
  for (int i = 1; i <= 16; ++i) {
    char no[8], invoice[8];
    std::snprintf(no, sizeof no, "%04d0", i);
    std::snprintf(invoice, sizeof invoice, "INV%02d", i);
    invoices += std::string(R"({"VendorKey": "00100", "VoucherNo": "0)") + no + R"(", "InvoiceNo": ")" + invoice +
                R"(", "InvoiceAmount": 10.0, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n";
    batch += std::string(R"({"BatchVoucherNo": "0)") + no + "\"}\n";
  }
  b.apdata({"load", "INVOICE"}, invoices);
  b.apdata({"load", "CHKACCT"}, R"({"CheckBookId": "BANK1", "CheckBookBalance": 5000.0})" "\n");
  b.apdata({"load", "CHKFILE.1"}, batch);
}

constexpr const char* kOverflowKeys = "<Enter>D<Enter>OVER<Enter>Y<Enter>";

// The overflow run's kill walk: the whole run with its overflow print, the writes
// from the confirmation on, and the books and overflow print of a clean run.
struct OverflowWalk {
  std::string full_run, after, over;
  long first = 0, total = 0;
};

void prepareOverflowWalk(OverflowWalk& w) {
  w.full_run = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 8) + kOverflowKeys + "2<Enter>";
  CheckBook clean;
  overflowRun(clean);
  const fs::path printing = clean.inst().root() / "printing.txt", count = clean.inst().root() / "writes.txt";
  const std::string to_confirmation = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 16) + "<Esc>";
  ASSERT_EQ(clean.payrun(to_confirmation, testsupport::countWritesInto(printing)), 0) << clean.err();
  CheckBook whole;
  overflowRun(whole);
  ASSERT_EQ(whole.payrun(w.full_run, testsupport::countWritesInto(count)), 0) << whole.err();
  w.after = whole.books();
  w.over = readFile(whole.inst().companyDir() / "OVER.OUT");
  EXPECT_FALSE(testsupport::workFileExists(whole.inst(), "PAYOVFL1.TMP"));
  w.first = testsupport::countedWrites(printing) + 1;
  w.total = testsupport::countedWrites(count);
}

// What the operator types at the restart: a journal left means the overflow was not
// known printed, so finishing the step prints it; a spent batch only leaves; else
// the whole run is printed again.
std::string overflowRestartKeys(bool journal, bool consumed) {
  if (journal) return std::string("1<Enter><Enter>") + kOverflowKeys + "<Enter><Esc>";
  if (consumed) return "1<Enter><Esc>";
  return std::string(kReprintAll).substr(0, std::string(kReprintAll).size() - 16) + "Y<Enter>" + kOverflowKeys +
         "2<Enter>";
}

// The check detail overflow is the only paper that lists the vouchers a long stub
// could not hold: a run that dies after the recording prints it when its restart
// finishes the run, so after a kill at any write from the confirmation on, the
// books and the overflow print are those of the clean run.
TEST(CheckRunCrash, TheRestartAfterACrashPrintsTheCheckDetailOverflowOfTheInterruptedRun) {
  OverflowWalk w;
  ASSERT_NO_FATAL_FAILURE(prepareOverflowWalk(w));
  // Worked out from the stub layout: INV15 and INV16 of 10.00 each on check 1001.
  ASSERT_NE(w.over.find("  INV15       06/01/89      10.00       0.00        VOUCHER  00015       10.00\r\n"
                        "  INV16       06/01/89      10.00       0.00        VOUCHER  00016       10.00\r\n"),
            std::string::npos)
      << w.over;
  EXPECT_NE(w.after.find(R"("CheckBookBalance":4840.0)"), std::string::npos);

  testsupport::forEachWrite(w.first, w.total, [&](long n) {
    CheckBook b;
    overflowRun(b);
    EXPECT_EQ(b.payrun(w.full_run, testsupport::faultAt(n)), 128 + 9) << "write " << n;
    const bool journal = !b.apdata({"dump", "PAYSTEP"}).empty();
    const bool consumed = b.apdata({"dump", "CHKFILE.1"}).rfind(R"({"BatchCount":0})", 0) == 0;
    fs::remove(b.inst().companyDir() / "OVER.OUT");
    EXPECT_EQ(b.payrun(overflowRestartKeys(journal, consumed)), 0) << "write " << n << ": " << b.err();
    EXPECT_EQ(b.books(), w.after) << "after a crash at write " << n;
    if (!consumed) {
      EXPECT_EQ(readFile(b.inst().companyDir() / "OVER.OUT"), w.over) << "after a crash at write " << n;
    }
    EXPECT_FALSE(testsupport::workFileExists(b.inst(), "PAYOVFL1.TMP")) << "after a crash at write " << n;
  });
}

// A second workstation: a settings file of its own whose drive C is a folder of its
// own (the company folder made, empty), on the same [store] as the first.
fs::path secondWorkstation(const CheckBook& b) {
  const fs::path root = b.inst().root() / "b";
  fs::create_directories(root / "c" / "AP" / "ACME");
  fs::copy_file(b.inst().settingsFile(), root / "apsystem.toml");
  return root / "apsystem.toml";
}

// On a server the check run's step is finished wherever the operator starts again:
// after a kill at workstation A at any write from the confirmation on, PAYRUN at
// workstation B, whose folders hold nothing of A's, finds the journal, the batch
// and the kept overflow in the server, shows the restart screen A would have shown,
// prints the overflow on its own disk and leaves the books of the clean run.
TEST(CheckRunCrash, OnAServerARestartAtAnotherWorkstationFinishesTheStepOfTheOneThatDied) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "on the embedded engine a workstation's work files are on its own disk";
  OverflowWalk w;
  ASSERT_NO_FATAL_FAILURE(prepareOverflowWalk(w));
  ASSERT_NE(w.over.find("  INV16       06/01/89      10.00       0.00        VOUCHER  00016       10.00\r\n"),
            std::string::npos);

  std::atomic<int> journals{0};
  testsupport::forEachWrite(w.first, w.total, [&](long n) {
    // The same crash twice: one restarted where it happened, one at workstation B.
    CheckBook here, there;
    overflowRun(here);
    there.inst().copyDrivesFrom(here.inst());
    EXPECT_EQ(here.payrun(w.full_run, testsupport::faultAt(n)), 128 + 9) << "write " << n;
    EXPECT_EQ(there.payrun(w.full_run, testsupport::faultAt(n)), 128 + 9) << "write " << n;
    const fs::path b = secondWorkstation(there);
    const bool journal = !there.apdata({"dump", "PAYSTEP"}, "", b).empty();
    const bool consumed = there.apdata({"dump", "CHKFILE.1"}, "", b).rfind(R"({"BatchCount":0})", 0) == 0;
    journals += journal;
    const std::string keys = overflowRestartKeys(journal, consumed);
    fs::remove(here.inst().companyDir() / "OVER.OUT");
    fs::remove(there.inst().companyDir() / "OVER.OUT");
    EXPECT_EQ(here.payrun(keys, {}, {}, "restart"), 0) << "write " << n << ": " << here.err();
    EXPECT_EQ(there.payrun(keys, {}, b, "restart"), 0) << "write " << n << ": " << there.err();
    EXPECT_EQ(readFile(there.inst().root() / "screensrestart.txt"), readFile(here.inst().root() / "screensrestart.txt"))
        << "the restart at B after a kill at write " << n;
    EXPECT_EQ(there.books(), w.after) << "after a crash at write " << n;
    if (!consumed) {
      EXPECT_EQ(readFile(b.parent_path() / "c" / "AP" / "ACME" / "OVER.OUT"), w.over) << "after a crash at write " << n;
      EXPECT_FALSE(fs::exists(there.inst().companyDir() / "OVER.OUT")) << "printed at A after a crash at write " << n;
    }
    EXPECT_FALSE(testsupport::workFileExists(there.inst(), "PAYOVFL1.TMP")) << "after a crash at write " << n;
  });
  EXPECT_GT(journals, 0) << "no kill came inside the step";
}

// The payment cycle on the demo company: PRESELCT selects and starts PAYRUN, which
// prints, records and posts and starts PAYLOG, whose register lists every check.
TEST(PaymentCycle, SelectionChecksAndRegisterRunAsOneCycleOnTheDemoCompany) {
  testsupport::Installation inst("DEMO", "checkbook_link = true");
  auto run = [&](std::vector<std::string> args, const std::string& input = "") {
    const auto r = runProcess(args, input, inst.env(), inst.root());
    EXPECT_EQ(r.exit_code, 0) << args[0] << ": " << r.err;
    return r.out;
  };
  const std::string apdata = (kBin / "apdata").string();
  run({apdata, "init"});
  run({(kBin / "demo_data").string(), (inst.root() / "records").string()});
  for (const char* f : {"APNAME", "APACCTS", "NAMEGL"})
    run({apdata, "load", f, "--replace"}, readFile(inst.root() / "records" / (std::string(f) + ".jsonl")));
  for (const char* f : {"CHART", "LORNFILE", "CHKACCT", "CHKXREF", "VENDOR", "INVOICE", "INVDESC", "APDISTR"})
    run({apdata, "load", f}, readFile(inst.root() / "records" / (std::string(f) + ".jsonl")));
  auto balance = [&] {  // of the first check book, OPERATING, behind cash account 1
    const std::string dump = run({apdata, "dump", "CHKACCT"});
    return nlohmann::json::parse(dump.substr(0, dump.find('\n')))["CheckBookBalance"].get<double>();
  };
  const double before = balance();

  const fs::path keys = inst.root() / "keys.txt";
  std::ofstream(keys) << "1<Enter>1<Enter>123189<Enter>122589<Enter>D<Enter>PRE<Enter>1<Enter>"
                      << "1<Enter>N<Enter><Enter>N<Enter>N<Enter>5001<Enter>D<Enter>CHECKS<Enter>Y<Enter>1<Enter>"
                      << "1<Enter>071589<Enter>071589<Enter>D<Enter>REG<Enter><Esc>";
  auto env = inst.env();
  env["AP_KEYS"] = keys.string();
  env["AP_SCREEN"] = (inst.root() / "screens.txt").string();
  const auto cycle = runProcess({(kBin / "PRESELCT").string()}, "", env, inst.root());
  EXPECT_EQ(cycle.exit_code, 0) << cycle.err;

  // Every check the vouchers were recorded with is in the check book once, the
  // balance fell by their total, the batch is consumed and the register lists each.
  std::set<std::string> recorded;
  std::istringstream vouchers(run({apdata, "dump", "INVOICE"}));
  for (std::string line; std::getline(vouchers, line);) {
    const auto v = nlohmann::json::parse(line);
    if (v["CheckDate"] == "890715" && v["CheckNo"] != "") recorded.insert(v["CheckNo"].get<std::string>());
  }
  ASSERT_FALSE(recorded.empty());
  std::set<std::string> posted;
  double total = 0;
  std::istringstream trans(run({apdata, "dump", "CHKTRAN"}));
  for (std::string line; std::getline(trans, line);) {
    const auto t = nlohmann::json::parse(line);
    char no[8];  // "    5001" as the vouchers keep it, "005001"
    std::snprintf(no, sizeof no, "%06ld", std::stol(t["TranCheckNo"].get<std::string>()));
    EXPECT_TRUE(posted.insert(no).second) << "posted twice: " << no;
    total -= t["TranAmount"].get<double>();
  }
  EXPECT_EQ(posted, recorded);
  EXPECT_NEAR(before - balance(), total, 0.005);
  EXPECT_EQ(run({apdata, "dump", "CHKFILE.1"}).rfind(R"({"BatchCount":0})", 0), 0u);
  const std::string reg = readFile(inst.companyDir() / "REG.OUT");
  for (const std::string& no : recorded) EXPECT_NE(reg.find(no + "  07/15/89"), std::string::npos) << no;
}

// Forty vendors of one voucher each, vendor i owed i x 10.00 + 0.25.
std::string fortyVouchers(std::string& vendors, std::string& batch) {
  std::string invoices;
  batch = R"({"BatchCount": 41})" "\n";
  for (int i = 1; i <= 40; ++i) {
    char key[8], no[8];
    std::snprintf(key, sizeof key, "%05d", i * 10);
    std::snprintf(no, sizeof no, "%05d0", i);
    vendors += std::string(R"({"VendorKey": ")") + key + R"(", "VendorName": "VENDOR"})" "\n";
    invoices += std::string(R"({"VendorKey": ")") + key + R"(", "VoucherNo": ")" + no +
                R"(", "InvoiceNo": "I", "InvoiceAmount": )" + std::to_string(i * 10) +
                R"(.25, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n";
    batch += std::string(R"({"BatchVoucherNo": ")") + no + "\"}\n";
  }
  return invoices;
}

TEST(CheckRunConcurrency, TwoCompaniesPostingToOneCheckBookAtOnceLeaveItsBalanceExact) {
  CheckBook b("ACME");
  const fs::path beta = b.inst().root() / "beta.toml";
  {
    std::ifstream in(b.inst().settingsFile());
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    text.replace(text.find("\"ACME\""), 6, "\"BETA\"");
    std::ofstream(beta) << text;
  }
  b.apdata({"init"});
  b.apdata({"init"}, "", beta);
  b.company("ACME");
  b.company("BETA", beta);
  std::string vendors, batch;
  const std::string invoices = fortyVouchers(vendors, batch);
  for (const fs::path& settings : {fs::path(), beta}) {
    b.apdata({"load", "VENDOR"}, vendors, settings);
    b.apdata({"load", "INVOICE"}, invoices, settings);
    b.apdata({"load", "CHKFILE.1"}, batch, settings);
  }
  b.apdata({"load", "CHKACCT"}, R"({"CheckBookId": "BANK1", "CheckBookBalance": 50000.0})" "\n");

  // A check-book lock held past its wait by the other run (a slow disk under load)
  // is retried with Enter, as an operator would; keys not needed are left unread.
  // The two companies share the bank account, so they share its check numbers:
  // BETA prints from 2001, clear of ACME's 1001-1040 whichever run posts first.
  std::string keys = kFullRun;
  for (int i = 0; i < 20; ++i) keys += "<Enter>";
  std::string beta_keys = keys;
  beta_keys.replace(beta_keys.find("1001"), 4, "2001");
  int acme = -1, beta_status = -1;
  std::thread other([&] { beta_status = b.payrun(beta_keys, {}, beta, "beta"); });
  acme = b.payrun(keys);
  other.join();
  EXPECT_EQ(acme, 0);
  EXPECT_EQ(beta_status, 0);
  // 50,000.00 less twice 8,210.00 (10.00 x 820 + 40 x 0.25).
  EXPECT_EQ(b.apdata({"dump", "CHKACCT"}), R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":33580.0})" "\n");
  std::istringstream tran(b.apdata({"dump", "CHKTRAN"}));
  int transactions = 0;
  for (std::string line; std::getline(tran, line);) ++transactions;
  EXPECT_EQ(transactions, 80);
}

// The 25 rows of the screen shown while the program waited after its K-th key.
std::string screenAfterKey(const std::string& transcript, int k) {
  const std::string mark = " key " + std::to_string(k) + " cursor ";
  const size_t at = transcript.find(mark);
  if (at == std::string::npos) return "no screen after key " + std::to_string(k);
  const size_t from = transcript.find('\n', at) + 1;
  size_t to = from;
  for (int row = 0; row < 25 && to != std::string::npos; ++row) to = transcript.find('\n', to) + 1;
  return transcript.substr(from, to - from);
}

std::string screenRow(const std::string& screen, int row) {
  std::istringstream in(screen);
  std::string line;
  for (int r = 1; r <= row && std::getline(in, line); ++r) {
  }
  return line;
}

// Three checks: ACME SUPPLY 10.00, BAKER PAPER's void check (its 50.00 invoice and
// 50.00 credit net 0.00) and CARTER TOOLS' own check of 40.00. The bank account
// BANK1 holds check 1005 of another company; voucher 000090 of cash account 1 was
// paid with check 1010; check 1007 of cash account 1 was voided, so no voucher
// carries its number. Check 1011 of another bank account, check 1012 of cash account
// 2 and the void of its check 1013 are no concern of this run.
void usedNumbersRun(CheckBook& b) {
  b.apdata({"init"});
  b.company("ACME");
  b.apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n"
                               R"({"VendorKey": "00200", "VendorName": "BAKER PAPER"})" "\n"
                               R"({"VendorKey": "00300", "VendorName": "CARTER TOOLS"})" "\n");
  b.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceNo": "A-1", "InvoiceAmount": 10.0, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n"
           R"({"VendorKey": "00200", "VoucherNo": "000020", "InvoiceNo": "B-1", "InvoiceAmount": 50.0, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n"
           R"({"VendorKey": "00200", "VoucherNo": "000030", "InvoiceNo": "B-2", "InvoiceAmount": -50.0, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n"
           R"({"VendorKey": "00300", "VoucherNo": "000040", "InvoiceNo": "C-1", "InvoiceAmount": 40.0, "InvoiceDate": "890601", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000", "Recurring": "B"})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000090", "InvoiceNo": "A-0", "InvoiceAmount": 5.0, "InvoiceDate": "890501", "DiscountDate": "000000", "CashAccount": "1", "CheckNo": "001010", "CheckDate": "890601", "PaidToDate": 5.0})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000091", "InvoiceNo": "A-9", "InvoiceAmount": 5.0, "InvoiceDate": "890501", "DiscountDate": "000000", "CashAccount": "2", "CheckNo": "001012", "CheckDate": "890601", "PaidToDate": 5.0})" "\n");
  b.apdata({"load", "CHKACCT"}, R"({"CheckBookId": "BANK1", "CheckBookBalance": 5000.0})" "\n");
  b.apdata({"load", "CHKTRAN"},
           R"({"CheckBookId": "BANK1", "TranDate": "89 701", "TranCheckNo": "    1005", "CompanyCode": "OTHER "})" "\n"
           R"({"CheckBookId": "BANK2", "TranDate": "89 701", "TranCheckNo": "    1011", "CompanyCode": "ACME  "})" "\n");
  b.apdata({"load", "VOIDCHK"},
           R"({"VoidCashAccount": "1", "CheckNo": "001007", "CheckDate": "890701", "VoidDate": "890705"})" "\n"
           R"({"VoidCashAccount": "2", "CheckNo": "001013", "CheckDate": "890701", "VoidDate": "890705"})" "\n");
  b.apdata({"load", "CHKFILE.1"}, R"({"BatchCount": 5})" "\n" R"({"BatchVoucherNo": "000010"})" "\n"
                                  R"({"BatchVoucherNo": "000020"})" "\n" R"({"BatchVoucherNo": "000030"})" "\n"
                                  R"({"BatchVoucherNo": "000040"})" "\n");
}

// A starting number is refused when any number of the run is used on the bank
// account: its last (1003: 1005 for the own check), the void check's (1004: 1005
// for BAKER PAPER), its first (1005), a voided check's (1006: 1007), or one carried
// by a voucher of the cash account (1008: 1010). Each refusal names the number and
// the first start from which all three are free, below the prompt; 1011 prints
// 1011, 1012 and 1013.
TEST(CheckNumbers, AStartingNumberIsRefusedWhenTheRunWouldPrintANumberTheBankAccountHasUsed) {
  CheckBook b;
  usedNumbersRun(b);
  // Nine keys up to the starting number, then five keys a try.
  const std::string keys = "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1003<Enter>1004<Enter>1005<Enter>1006<Enter>"
                           "1008<Enter>1011<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>";
  ASSERT_EQ(b.payrun(keys), 0) << b.err();
  const std::string transcript = readFile(b.inst().root() / "screens.txt");
  const struct {
    int key;
    const char* row17;
  } refusals[] = {
      {14, "              Check 1005 is already used. Next free starting number: 1011"},
      {19, "              Check 1005 is already used. Next free starting number: 1011"},
      {24, "              Check 1005 is already used. Next free starting number: 1011"},
      {29, "              Check 1007 is already used. Next free starting number: 1011"},
      {34, "              Check 1010 is already used. Next free starting number: 1011"},
  };
  for (const auto& r : refusals) {
    const std::string screen = screenAfterKey(transcript, r.key);
    EXPECT_EQ(screenRow(screen, 16), "              Enter starting check number :   ......") << screen;
    EXPECT_EQ(screenRow(screen, 17), r.row17) << screen;
    EXPECT_EQ(screenRow(screen, 25), "") << "the status line is the start-up's: " << screen;
  }
  EXPECT_EQ(b.apdata({"dump", "INVOICE"}).find(R"("CheckNo":"001003")"), std::string::npos);
  std::istringstream vouchers(b.apdata({"dump", "INVOICE"}));
  std::string checks;
  for (std::string line; std::getline(vouchers, line);) {
    const auto v = nlohmann::json::parse(line);
    checks += v["VoucherNo"].get<std::string>() + ":" + v["CheckNo"].get<std::string>() + " ";
  }
  EXPECT_EQ(checks, "000010:001011 000020:001012 000030:001012 000040:001013 000090:001010 000091:001012 ");
  std::istringstream tran(b.apdata({"dump", "CHKTRAN", "--key", "1"}));
  std::string posted;
  for (std::string line; std::getline(tran, line);) {
    const auto t = nlohmann::json::parse(line);
    posted += t["CheckBookId"].get<std::string>() + t["TranCheckNo"].get<std::string>() + " ";
  }
  EXPECT_EQ(posted, "BANK1    1005 BANK1    1011 BANK1    1013 BANK2    1011 ");
}

// A restart after the last good check and a reprint of the whole run take the
// numbers the run printed before: nothing of the run is recorded until "Y".
TEST(CheckNumbers, ARestartAndAReprintTakeTheRunsOwnNumbersAgain) {
  CheckBook b;
  usedNumbersRun(b);
  // Printed, then "N" at the confirmation; reprinted whole from 1001, then "N"
  // again; restarted after the last good check 1001 from 1002, and confirmed.
  const std::string keys = "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>N<Enter>"
                           "1<Enter>N<Enter><Enter>Y<Enter>Y<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>N<Enter>"
                           "1<Enter>N<Enter><Enter>Y<Enter>N<Enter>1001<Enter>N<Enter>1002<Enter>D<Enter>CHECKS<Enter>"
                           "Y<Enter>2<Enter>";
  ASSERT_EQ(b.payrun(keys), 0) << b.err();
  EXPECT_EQ(readFile(b.inst().root() / "screens.txt").find("is already used"), std::string::npos);
  std::istringstream vouchers(b.apdata({"dump", "INVOICE"}));
  std::string checks;
  for (std::string line; std::getline(vouchers, line);) {
    const auto v = nlohmann::json::parse(line);
    checks += v["CheckNo"].get<std::string>() + " ";
  }
  EXPECT_EQ(checks, "001001 001002 001002 001003 001010 001012 ");
}


// Positive pay on, in the folder BANKFILES of the installation.
const char* kPositivePay = "checkbook_link = true\n[positive_pay]\nfolder = \"BANKFILES\"\n";
const char* kBankFile = "POSPAY-1-890715-101530.csv";
// The checks of smallRun as the bank gets them: 1001 of 980.00 + 40.00 to ACME
// SUPPLY, 1002 of 300.00 to BAKER PAPER, on BANK1, dated 07/15/89.
const char* kSmallRunBankFile =
    "account,check_number,issue_date,amount,payee,status\r\n"
    "BANK1,1001,1989-07-15,1020.00,ACME SUPPLY CO,I\r\n"
    "BANK1,1002,1989-07-15,300.00,BAKER PAPER,I\r\n";

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(PositivePay, AConfirmedRunLeavesOneFileOfItsChecksAndEachRunItsOwn) {
  CheckBook b("ACME", kPositivePay);
  smallRun(b);
  const fs::path folder = b.inst().root() / "BANKFILES";
  fs::create_directory(folder);
  ASSERT_EQ(b.payrun(kFullRun), 0) << b.err();
  EXPECT_EQ(filesIn(folder), std::set<std::string>{kBankFile});
  EXPECT_EQ(readFile(folder / kBankFile), kSmallRunBankFile);
  EXPECT_FALSE(testsupport::workFileExists(b.inst(), "PAYPOSP1.TMP"));
  // The rows are the checks the check book got, to the cent.
  std::istringstream tran(b.apdata({"dump", "CHKTRAN"}));
  std::string posted;
  for (std::string line; std::getline(tran, line);) {
    const auto t = nlohmann::json::parse(line);
    posted += t["TranCheckNo"].get<std::string>() + " " + std::to_string(std::lround(-t["TranAmount"].get<double>() * 100)) + "\n";
  }
  EXPECT_EQ(posted, "    1001 102000\n    1002 30000\n");

  // A second batch of the cash account printed in the same second (the settings fix
  // the time): a file of its own beside the first.
  b.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00200", "VoucherNo": "000040", "InvoiceNo": "B-2", "InvoiceAmount": 12.5, "InvoiceDate": "890603", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n");
  b.apdata({"load", "CHKFILE.1"}, R"({"BatchCount": 2})" "\n" R"({"BatchVoucherNo": "000040"})" "\n");
  const std::string from_1003 = std::string(kFullRun).replace(std::string(kFullRun).find("1001"), 4, "1003");
  ASSERT_EQ(b.payrun(from_1003), 0) << b.err();
  EXPECT_EQ(filesIn(folder), (std::set<std::string>{kBankFile, "POSPAY-1-890715-101530-2.csv"}));
  EXPECT_EQ(readFile(folder / "POSPAY-1-890715-101530-2.csv"),
            "account,check_number,issue_date,amount,payee,status\r\n"
            "BANK1,1003,1989-07-15,12.50,BAKER PAPER,I\r\n");
  EXPECT_EQ(readFile(folder / kBankFile), kSmallRunBankFile);
}

// Without the check book the account is the cash account's digit; a void check of
// net 0.00 is no check the bank may pay and has no row.
TEST(PositivePay, WithoutTheCheckBookTheAccountIsTheCashAccountAndAVoidCheckHasNoRow) {
  CheckBook b("ACME", "[positive_pay]\nfolder = \"BANKFILES\"\n");
  usedNumbersRun(b);
  fs::create_directory(b.inst().root() / "BANKFILES");
  ASSERT_EQ(b.payrun("1<Enter>N<Enter><Enter>N<Enter>N<Enter>1020<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>"), 0)
      << b.err();
  EXPECT_EQ(readFile(b.inst().root() / "BANKFILES" / kBankFile),
            "account,check_number,issue_date,amount,payee,status\r\n"
            "1,1020,1989-07-15,10.00,ACME SUPPLY CO,I\r\n"
            "1,1022,1989-07-15,40.00,CARTER TOOLS,I\r\n");
}

TEST(PositivePay, AMissingFolderStopsTheRunBeforeAnythingPrints) {
  CheckBook b("ACME", kPositivePay);
  smallRun(b);
  const std::string before = b.books();
  ASSERT_EQ(b.payrun("<Enter>"), 0) << b.err();
  const std::string screens = readFile(b.inst().root() / "screens.txt");
  EXPECT_NE(screens.find("          The positive pay folder cannot be used: it does not exist.\n"), std::string::npos)
      << screens;
  EXPECT_EQ(screens.find("Enter Cash Account No."), std::string::npos) << "the run went on";
  EXPECT_FALSE(fs::exists(b.inst().companyDir() / "CHECKS.OUT"));
  EXPECT_EQ(b.books(), before);
}

// A kill at every write from the confirmation on, and the restart: the books of the
// clean run and its one bank file, whole, never a second one.
TEST(PositivePay, AKillAtAnyWriteOfTheStepAndTheRestartLeaveTheSameOneFile) {
  CheckBook clean("ACME", kPositivePay);
  smallRun(clean);
  fs::create_directory(clean.inst().root() / "BANKFILES");
  const fs::path printing = clean.inst().root() / "printing.txt", count = clean.inst().root() / "writes.txt";
  const std::string to_confirmation = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 16) + "<Esc>";
  ASSERT_EQ(clean.payrun(to_confirmation, testsupport::countWritesInto(printing)), 0) << clean.err();
  CheckBook whole("ACME", kPositivePay);
  smallRun(whole);
  fs::create_directory(whole.inst().root() / "BANKFILES");
  ASSERT_EQ(whole.payrun(kFullRun, testsupport::countWritesInto(count)), 0) << whole.err();
  const std::string after = whole.books();
  const long first = testsupport::countedWrites(printing) + 1, total = testsupport::countedWrites(count);
  ASSERT_LT(first, total);
  testsupport::forEachWrite(first, total, [&](long n) {
    CheckBook b("ACME", kPositivePay);
    smallRun(b);
    const fs::path folder = b.inst().root() / "BANKFILES";
    fs::create_directory(folder);
    EXPECT_EQ(b.payrun(kFullRun, testsupport::faultAt(n)), 128 + 9) << "write " << n;
    const bool journal = !b.apdata({"dump", "PAYSTEP"}).empty();
    const bool consumed = b.apdata({"dump", "CHKFILE.1"}).rfind(R"({"BatchCount":0})", 0) == 0;
    const std::string keys = journal ? "1<Enter><Enter><Esc>" : consumed ? "1<Enter><Esc>" : kReprintAll;
    EXPECT_EQ(b.payrun(keys), 0) << "write " << n << ": " << b.err();
    EXPECT_EQ(b.books(), after) << "after a crash at write " << n;
    EXPECT_EQ(filesIn(folder), std::set<std::string>{kBankFile}) << "after a crash at write " << n;
    EXPECT_EQ(readFile(folder / kBankFile), kSmallRunBankFile) << "after a crash at write " << n;
    EXPECT_FALSE(testsupport::workFileExists(b.inst(), "PAYPOSP1.TMP")) << "after a crash at write " << n;
  });
}


// Every row written on the server while some session holds the check-book lock
// LOCK_ID passes a trigger that counts it and, at the row whose number
// ap_test.end_at holds, has the server end the session that holds the lock, as an
// administrator's pg_terminate_backend of that session (or a fault of its one
// connection) would. The lock holders' own table is not watched.
constexpr const char* kEndTheLockSessionAtARow = R"SQL(
CREATE SCHEMA ap_test;
CREATE SEQUENCE ap_test.rows_under_lock;
CREATE TABLE ap_test.end_at (n bigint NOT NULL);
INSERT INTO ap_test.end_at VALUES (0);
CREATE FUNCTION ap_test.count_write() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE holder integer;
BEGIN
  SELECT l.pid INTO holder FROM public.ap_lock_holders h
    JOIN pg_locks l ON l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 AND l.pid = h.backend_pid
     AND l.classid = (h.key >> 32)::oid AND l.objid = (h.key & 4294967295)::oid
   WHERE h.lock_id = 'LOCK_ID';
  IF holder IS NOT NULL AND nextval('ap_test.rows_under_lock') = (SELECT n FROM ap_test.end_at) THEN
    PERFORM pg_terminate_backend(holder);
  END IF;
  RETURN NULL;
END $$;
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT s.nspname, c.relname FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
           WHERE c.relkind = 'r' AND s.nspname NOT IN ('pg_catalog', 'information_schema', 'ap_test', 'public')
             AND s.nspname NOT LIKE 'pg_toast%'
  LOOP
    EXECUTE format('CREATE TRIGGER ap_test_count AFTER INSERT OR UPDATE OR DELETE ON %I.%I '
                   'FOR EACH ROW EXECUTE FUNCTION ap_test.count_write()', t.nspname, t.relname);
  END LOOP;
END $$;
)SQL";

// The check-book lock guards the posting on the server too: the session that
// holds it is ended at each row the posting writes under it, and the checks being
// posted are never committed without their lock (the two checks of the run are one
// transaction under one hold of the lock: it is undone whole and the run ends as on
// a lost connection); the restart then posts each check once. A lock held on a session of its own would let the posting go on and
// commit while another workstation could take the lock.
TEST(CheckRunOnAServer, TheLocksSessionEndedAtAnyRowOfThePostingLeavesNoCheckPostedWithoutItsLock) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "only a database server ends one session of a program";
  CheckBook b;
  smallRun(b);
  const std::string held = b.apdata({"lock", "hold", "BANK1", "0"});
  ASSERT_EQ(held.rfind("holding ", 0), 0u) << held;
  const std::string lock_id = held.substr(8, 24);
  std::string sql = kEndTheLockSessionAtARow;
  sql.replace(sql.find("LOCK_ID"), 7, lock_id);
  const std::string conninfo = b.inst().conninfo();
  testenv::query(conninfo, sql);
  b.inst().keepDrives();
  ASSERT_EQ(b.payrun(kFullRun), 0) << b.err();
  const std::string after = b.books();
  EXPECT_NE(after.find(R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":3680.0})"), std::string::npos)
      << after;
  // Under the lock each check writes its account's balance, its CHKTRAN record and
  // its mark: 1-3 are check 1001's, 4-6 check 1002's.
  const long rows = std::stol(testenv::query(conninfo, "SELECT last_value FROM ap_test.rows_under_lock").at(0));
  ASSERT_EQ(rows, 6) << "the posting's rows under the lock";

  for (long n = 1; n <= rows; ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    b.inst().restoreDrives();
    testenv::query(conninfo, "UPDATE ap_test.end_at SET n = " + std::to_string(n));
    EXPECT_EQ(b.payrun(kFullRun), 1) << "the run went on without its lock";
    EXPECT_NE(readFile(b.inst().root() / "screens.txt").find("Btrieve Error -  20 on "), std::string::npos)
        << "the record manager's screen of a lost connection";
    // Nothing of the checks' transaction stays: the balance is the 5,000.00 it was.
    EXPECT_EQ(b.apdata({"dump", "CHKACCT"}),
              R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":5000.0})" "\n");
    EXPECT_EQ(b.apdata({"dump", "CHKTRAN"}), "");
    EXPECT_NE(b.apdata({"dump", "PAYSTEP"}), "") << "the step is left for the restart";
    testenv::query(conninfo, "UPDATE ap_test.end_at SET n = 0");
    EXPECT_EQ(b.payrun("1<Enter><Enter><Esc>"), 0) << b.err();
    EXPECT_EQ(b.books(), after);
  }
}

// The check run of smallRun held in the middle of its step: `apdata lock hold` keeps
// the check-book account for 8 s, so PAYRUN stands at "Cannot lock checking account
// record." with the vouchers recorded and no check posted yet (Enter retries until
// the lock is free, then it posts and ends). A second workstation has a settings file
// of its own, desk2.toml, on the same store.
class CheckRunWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    smallRun(b_);
    fs::copy_file(b_.inst().settingsFile(), desk2());
    holder_ = std::thread([this] {
      b_.apdata({"lock", "hold", "BANK1", "8"});
      held_ = false;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string keys = std::string(kFullRun).substr(0, std::string(kFullRun).size() - 8);
    for (int i = 0; i < 40; ++i) keys += "<Enter>";
    run_ = std::thread([this, keys] { status_ = b_.payrun(keys + "2<Enter>", {}, {}, "first"); });
    const fs::path screens = b_.inst().root() / "screensfirst.txt";
    for (int i = 0; i < 240 && readFile(screens).find("Cannot lock checking account record.") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_NE(readFile(screens).find("Cannot lock checking account record."), std::string::npos)
        << "the first run never reached the posting";
  }
  void TearDown() override { finish(); }

  // Waits for the check run's end; its exit status.
  int finish() {
    if (run_.joinable()) run_.join();
    if (holder_.joinable()) holder_.join();
    return status_;
  }
  fs::path desk2() const { return b_.inst().root() / "desk2.toml"; }

  CheckBook b_;
  std::atomic<bool> held_{true};

 private:
  std::thread holder_, run_;
  int status_ = -1;
};

// No screen of the check run waits with a store held for writing: while the run
// waits in the middle of its step, a second workstation writes to the company's
// store (where the recording was) and to the system store (where the posting goes),
// and is done while the first still waits; the run then ends as ever.
TEST_F(CheckRunWaits, ASecondWorkstationWritesBothStoresWhileTheCheckRunWaitsAtAScreenOfItsStep) {
  b_.apdata({"load", "VENDOR"}, R"({"VendorKey": "00900", "VendorName": "SECOND DESK"})" "\n", desk2());
  b_.apdata({"load", "CHKXREF"},
            R"({"CompanyCode": "ACME", "XrefCashAccount": "1020", "XrefCashSub": "0000", "CheckBookId": "BANK2"})" "\n",
            desk2());
  EXPECT_TRUE(held_) << "the second workstation's writes waited for the first run's screen";

  EXPECT_EQ(finish(), 0) << b_.err();
  EXPECT_EQ(b_.apdata({"dump", "CHKACCT"}), R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":3680.0})" "\n");
  EXPECT_NE(b_.apdata({"dump", "VENDOR"}).find("SECOND DESK"), std::string::npos);
  EXPECT_NE(b_.apdata({"dump", "CHKXREF"}).find("BANK2"), std::string::npos);
}

// A report at a second workstation while the check run stands in the middle of its
// step reads one state of the books: the check register lists both checks of the
// recording whole, the part voucher under its check and the whole voucher it came
// from left out, and is done before the lock is let go.
TEST_F(CheckRunWaits, TheRegisterAtASecondWorkstationListsTheRecordingWholeWhileTheStepWaits) {
  const fs::path register_keys = b_.inst().root() / "keys-register.txt";
  std::ofstream(register_keys) << "1<Enter>070189<Enter>073189<Enter>D<Enter>REG<Enter>";
  auto env = b_.inst().env();
  env["AP_SYSTEM"] = desk2().string();
  env["AP_KEYS"] = register_keys.string();
  env["AP_SCREEN"] = (b_.inst().root() / "screens-register.txt").string();
  const auto r = runProcess({(kBin / "PAYLOG").string()}, "", env, b_.inst().root());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(held_) << "the register waited for the check run";
  std::string report = readFile(b_.inst().companyDir() / "REG.OUT");
  for (size_t at; (at = report.find("\r\n")) != std::string::npos;) report.replace(at, 2, "\n");
  // 000010: 1,000.00 less its 20.00 discount (paid by 07/20/89); part 000021 the
  // 40.00 paid of 000020, whose remaining 60.00 has no check; 000030 300.00.
  const std::string checks =
      "001001  07/15/89  ACME SUPPLY CO            - 00100\n"
      "        06/01/89     00001    A-1             1,000.00       20.00      980.00\n"
      "        06/02/89     00002    A-2                40.00        0.00       40.00\n"
      "                                           ----------- ----------- -----------\n"
      "                           Check Total===>    1,040.00       20.00    1,020.00\n"
      " \n"
      "001002  07/15/89  BAKER PAPER               - 00200\n"
      "        06/03/89     00003    B-1               300.00        0.00      300.00\n"
      "                                           ----------- ----------- -----------\n"
      "                           Check Total===>      300.00        0.00      300.00\n"
      " \n"
      "                                           ----------- ----------- -----------\n"
      "                         Company Total===>    1,340.00       20.00    1,320.00\n"
      "                                           =========== =========== ===========\n";
  EXPECT_NE(report.find(checks), std::string::npos) << report;

  EXPECT_EQ(finish(), 0) << b_.err();
  EXPECT_EQ(b_.apdata({"dump", "CHKACCT"}), R"({"CheckBookId":"BANK1","CheckBookName":"","CheckBookBalance":3680.0})" "\n");
}

}  // namespace
