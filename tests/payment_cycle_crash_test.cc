// The payment cycle as an operator runs it, over the real programs on a real store:
// PRESELCT selects and chooses to print checks, which starts PAYRUN, which prints,
// records and posts and starts PAYLOG; then GLPOST posts the payments. Ending the
// process at any write of the cycle, or making that write fail, and then making
// the restart the operator makes (the program that died started again with the
// keys its screen asks, then the rest of the cycle) leaves the same books as one
// clean cycle: every voucher paid once with its check, each check once in the
// check book, the balance exact, the batch consumed, the journal posted once.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/fault_walk.h"
#include "tests/support/payables_company.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

// The check-book link on, and GLPOST's run parameters: the end of July, one summary
// expense entry per account, payment entries per voucher part.
const char* kSettings =
    "checkbook_link = true\n[glpost]\nposting_date = \"890731\"\nexpense_mode = 0\npayment_mode = 1\n";

// PRESELCT: mode 1, cash account 1 (with F2 when a batch is pending), due and
// discount dates of today, the report to PRE.OUT, "1. Print A/P checks.".
const std::string kSelect = "1<Enter>1<Enter>";
const std::string kSelectRest = "<Enter><Enter>D<Enter>PRE<Enter>1<Enter>";
// PAYRUN: cash account 1, no company name, today's check date, no restart (or a
// restart reprinting all), no alignment, checks from 1001 to CHECKS.OUT, "Y" at the
// confirmation, "1. Print A/P check register.".
const std::string kChecks = "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>1<Enter>";
const std::string kReprintAll =
    "1<Enter>N<Enter><Enter>Y<Enter>Y<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>1<Enter>";
// PAYRUN finishing an interrupted recording (Enter), then the consumed batch (Esc).
const std::string kFinishStep = "1<Enter><Enter><Esc>";
const std::string kNothingPending = "1<Enter><Esc>";
// PAYLOG: cash account 1, the register of the check date to REG.OUT.
const std::string kRegister = "1<Enter>071589<Enter>071589<Enter>D<Enter>REG<Enter><Esc>";
// GLPOST: a key for an error message it may have to show.
const std::string kPost = "x";

enum class Program { Preselect, Payrun, Paylog, Glpost };
const char* name(Program p) {
  switch (p) {
    case Program::Preselect: return "PRESELCT";
    case Program::Payrun: return "PAYRUN";
    case Program::Paylog: return "PAYLOG";
    case Program::Glpost: return "GLPOST";
  }
  return "";
}

// One company with the check-book link: cash account 1 behind BANK1.
class Company {
 public:
  Company() : inst_("ACME", kSettings) {}

  std::string apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, inst_.env());
    if (r.exit_code != 0) problems_ += "apdata " + args[1] + ": " + r.err;
    return r.out;
  }

  // Runs a program under the keys; its screens go to screens-TAG.txt.
  int run(Program p, const std::string& keys, std::map<std::string, std::string> extra = {},
          const std::string& tag = "run") {
    const fs::path key_file = inst_.root() / ("keys-" + tag + ".txt");
    std::ofstream(key_file) << keys;
    auto env = inst_.env();
    env["AP_KEYS"] = key_file.string();
    env["AP_SCREEN"] = screenFile(tag).string();
    env.merge(extra);
    const auto r = runProcess({(kBin / name(p)).string()}, "", env, inst_.root());
    last_err_ = r.err;
    return r.exit_code;
  }

  // Every run of the operator must end normally; what did not is kept here.
  void operatorRun(Program p, const std::string& keys, const std::string& tag) {
    const int status = run(p, keys, {}, tag);
    if (status != 0) problems_ += std::string(name(p)) + " ended with " + std::to_string(status) + ": " + last_err_ + "\n";
  }

  // The payables company (tests/support/payables_company.h), one distribution line
  // a voucher.
  void load() {
    apdata({"init"});
    for (const auto& l : testsupport::payablesCompany("A")) apdata(l.args, l.input);
    apdata({"load", "APDISTR"},
           R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 1000.0})" "\n"
           R"({"VoucherNo": "000020", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n"
           R"({"VoucherNo": "000030", "DistAccount": "6200", "DistSub": "0000", "DistAmount": 300.0})" "\n"
           R"({"VoucherNo": "000040", "DistAccount": "6300", "DistSub": "0000", "DistAmount": 50.0})" "\n");
  }

  // The store as another company left it: a copy of its folders.
  void copyFrom(const Company& other) { inst_.copyDrivesFrom(other.inst_); }

  // What the cycle changes, as apdata shows it, and the register PAYLOG printed.
  std::string books() {
    std::string all;
    for (const char* f : {"INVOICE", "INVDESC", "CHKACCT", "CHKTRAN", "CHKFILE.1", "PAYSTEP", "PAYCHKS", "APDISTR",
                          "JOURTRAN", "NAMEGL"})
      all += std::string("== ") + f + "\n" + apdata({"dump", f});
    return all + "== REG.OUT\n" + readFile(inst_.companyDir() / "REG.OUT");
  }

  bool batchPending() {
    const std::string dump = apdata({"dump", "CHKFILE.1"});
    return !dump.empty() && dump.rfind(R"({"BatchCount":0})", 0) != 0 && dump.rfind(R"({"BatchCount":1})", 0) != 0;
  }
  bool stepOpen() { return !apdata({"dump", "PAYSTEP"}).empty(); }

  // The restart of an interrupted printing. A check is whole once the next one has
  // begun, so the operator restarts after the check before the highest number the
  // batch holds, with that number again; with no check known whole, every check is
  // printed again.
  std::string restartKeys() {
    long highest = 0;
    std::istringstream lines(apdata({"dump", "CHKFILE.1"}));
    for (std::string line; std::getline(lines, line);) {
      const auto e = nlohmann::json::parse(line);
      if (e.contains("BatchCheckNo")) highest = std::max(highest, std::lround(e["BatchCheckNo"].get<double>()));
    }
    if (highest <= 1001) return kReprintAll;
    return "1<Enter>N<Enter><Enter>Y<Enter>N<Enter>" + std::to_string(highest - 1) + "<Enter>N<Enter>" +
           std::to_string(highest) + "<Enter>D<Enter>CHECKS<Enter>Y<Enter>1<Enter>";
  }

  // The program whose screen was shown last in screens-TAG.txt.
  Program lastProgram(const std::string& tag) {
    const std::string s = readFile(screenFile(tag));
    Program last = Program::Preselect;
    size_t at = 0;
    // The titles as the screen file keeps them, row 1 without its trailing blanks.
    for (const auto& [title, p] : {std::pair{" Pre-Check Selection\n", Program::Preselect},
                                   std::pair{" A/P Check Printing\n", Program::Payrun},
                                   std::pair{" A/P Check Register\n", Program::Paylog}}) {
      const size_t found = s.rfind(title);
      if (found != std::string::npos && found >= at) {
        at = found;
        last = p;
      }
    }
    return last;
  }

  // The operator's restart after `died` stopped, and the rest of the cycle.
  void finishCycle(Program died) {
    switch (died) {
      case Program::Preselect:
        // A pending batch would be one this selection wrote: cancelled with F2 and
        // selected again.
        operatorRun(Program::Preselect,
                    kSelect + (batchPending() ? "<F2>" : "") + kSelectRest + kChecks + kRegister, "restart");
        break;
      case Program::Payrun:
        if (stepOpen()) {
          operatorRun(Program::Payrun, kFinishStep, "restart");
          operatorRun(Program::Paylog, kRegister, "register");
        } else if (batchPending()) {
          operatorRun(Program::Payrun, restartKeys() + kRegister, "restart");
        } else {
          operatorRun(Program::Payrun, kNothingPending, "restart");
          operatorRun(Program::Paylog, kRegister, "register");
        }
        break;
      case Program::Paylog:
        operatorRun(Program::Paylog, kRegister, "restart");
        break;
      case Program::Glpost:
        break;
    }
    operatorRun(Program::Glpost, kPost, "post");
  }

  const testsupport::Installation& inst() const { return inst_; }
  const std::string& lastError() const { return last_err_; }
  const std::string& problems() const { return problems_; }

 private:
  fs::path screenFile(const std::string& tag) const { return inst_.root() / ("screens-" + tag + ".txt"); }

  testsupport::Installation inst_;
  std::string last_err_;
  std::string problems_;
};

std::vector<long> writesOf(const fs::path& count_file) {
  std::ifstream in(count_file);
  std::vector<long> counts;
  std::string word;
  for (long n; in >> word >> n;) counts.push_back(n);
  return counts;
}

std::map<std::string, long> journalByAccount(const std::string& dump) {
  std::map<std::string, long> cents;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const auto e = nlohmann::json::parse(line);
    cents[e["JournalAccount"].get<std::string>()] += std::lround(e["JournalAmount"].get<double>() * 100);
  }
  return cents;
}

// The lines of one text missing in the other ("-") and those added ("+").
std::string difference(const std::string& expected, const std::string& actual) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  const auto want = lines(expected), got = lines(actual);
  std::string out;
  for (const auto& l : want)
    if (std::find(got.begin(), got.end(), l) == got.end()) out += "- " + l + "\n";
  for (const auto& l : got)
    if (std::find(want.begin(), want.end(), l) == want.end()) out += "+ " + l + "\n";
  return out;
}

class PaymentCycleCrash : public ::testing::Test {
 protected:
  // The clean cycle once: its books and the writes of each program.
  static void SetUpTestSuite() {
    fresh_ = new Company;
    fresh_->load();
    Company clean;
    clean.copyFrom(*fresh_);
    const fs::path cycle = clean.inst().root() / "cycle-writes.txt", post = clean.inst().root() / "post-writes.txt";
    const int selected = clean.run(Program::Preselect, kSelect + kSelectRest + kChecks + kRegister,
                                   testsupport::countWritesInto(cycle));
    const int posted = clean.run(Program::Glpost, kPost, testsupport::countWritesInto(post), "post");
    if (selected != 0 || posted != 0 || !clean.problems().empty()) {
      setup_problem_ = "the clean cycle ended with " + std::to_string(selected) + " and " + std::to_string(posted) +
                       ": " + clean.lastError() + clean.problems();
      return;
    }
    counts_ = writesOf(cycle);  // PRESELCT, PAYRUN, PAYLOG in the order they ran
    const auto glpost = writesOf(post);
    counts_.push_back(glpost.empty() ? 0 : glpost[0]);
    books_ = new std::string(clean.books());
    vouchers_ = new std::string(clean.apdata({"dump", "INVOICE"}));
    check_book_ = new std::string(clean.apdata({"dump", "CHKACCT"}) + clean.apdata({"dump", "CHKTRAN"}));
    journal_ = new std::string(clean.apdata({"dump", "JOURTRAN"}));
  }
  static void TearDownTestSuite() {
    delete fresh_;
    delete books_;
    delete vouchers_;
    delete check_book_;
    delete journal_;
  }

  void SetUp() override {
    ASSERT_EQ(setup_problem_, "");
    ASSERT_EQ(counts_.size(), 4u) << "PRESELCT, PAYRUN, PAYLOG and GLPOST each count their writes";
  }

  static long cycleWrites() { return counts_[0] + counts_[1] + counts_[2]; }
  static long totalWrites() { return cycleWrites() + counts_[3]; }
  static Program programOf(long n) {
    if (n <= counts_[0]) return Program::Preselect;
    if (n <= counts_[0] + counts_[1]) return Program::Payrun;
    if (n <= cycleWrites()) return Program::Paylog;
    return Program::Glpost;
  }

  // The cycle with write n ended (how = "") or failed (how = ":S"), the operator's
  // restart and the rest of the cycle; what differs from the clean books, if anything.
  static std::string crashAndRestart(long n, const std::string& how) {  // how: "" or ":2"
    Company c;
    c.copyFrom(*fresh_);
    const testsupport::Environment fault = how.empty() ? testsupport::faultAt(n) : testsupport::faultAt(n, 2);
    const std::string where = "write " + std::to_string(n) + how + " (" + name(programOf(n)) + "): ";
    Program died = Program::Glpost;
    int status = 0;
    if (programOf(n) != Program::Glpost) {
      status = c.run(Program::Preselect, kSelect + kSelectRest + kChecks + kRegister, fault, "crash");
      died = c.lastProgram("crash");
    } else {
      c.operatorRun(Program::Preselect, kSelect + kSelectRest + kChecks + kRegister, "cycle");
      auto env = fault;
      env["AP_FAULT_DONE"] = std::to_string(cycleWrites());
      status = c.run(Program::Glpost, kPost, env, "crash");
    }
    // A kill shows as 137; a failed store write ends on the record-manager screen
    // (1); a failed work-file write asks to retry, and the keys that follow may run
    // out (3).
    if (how.empty() ? status != 128 + 9 : !(status == 1 || status == 3 || status == 0))
      return where + "ended with " + std::to_string(status) + ": " + c.lastError();
    c.finishCycle(died);
    if (!c.problems().empty()) return where + c.problems();
    const std::string books = c.books();
    if (books != *books_) return where + "the books differ from the clean cycle's:\n" + difference(*books_, books);
    return "";
  }

  static Company* fresh_;
  static std::vector<long> counts_;
  static std::string setup_problem_;
  static std::string* books_;
  static std::string* vouchers_;
  static std::string* check_book_;
  static std::string* journal_;
};

Company* PaymentCycleCrash::fresh_ = nullptr;
std::vector<long> PaymentCycleCrash::counts_;
std::string PaymentCycleCrash::setup_problem_;
std::string* PaymentCycleCrash::books_ = nullptr;
std::string* PaymentCycleCrash::vouchers_ = nullptr;
std::string* PaymentCycleCrash::check_book_ = nullptr;
std::string* PaymentCycleCrash::journal_ = nullptr;

// The clean cycle, worked out by hand from the data above, check date 07/15/89:
// check 1001 pays ACME SUPPLY 980.00 (1,000.00 less its discount, 07/15 <= 07/20)
// plus the part payment 40.00 = 1,020.00, split off as part voucher 000021; check
// 1002 pays BAKER PAPER 300.00; 5,000.00 - 1,320.00 leaves 3,680.00. GLPOST (accrual,
// July): expenses 6100 1,100.00, 6200 300.00, 6300 50.00; cash 1010 -(980 + 40 + 300);
// discount 4900 -20.00; A/P 2000: -50.00 (000040 unpaid) - 100.00 (000020 booked)
// + 40.00 (its part paid) = -110.00; the journal balances.
TEST_F(PaymentCycleCrash, TheCleanCycleRecordsPostsAndJournalsEachPaymentOnce) {
  std::map<std::string, nlohmann::json> v;
  std::istringstream lines(*vouchers_);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    v[j["VoucherNo"].get<std::string>()] = j;
  }
  ASSERT_EQ(v.size(), 5u) << *vouchers_;
  const struct {
    const char* no;
    const char* check;
    double paid;
    const char* flags;  // PaymentPosted/InvoicePosted
  } expected[] = {{"000010", "001001", 1000.0, "P/D"},
                  {"000020", "", 40.0, "/D"},
                  {"000021", "001001", 40.0, "P/D"},
                  {"000030", "001002", 300.0, "P/D"},
                  {"000040", "", 0.0, "/D"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.no);
    const auto& j = v[e.no];
    EXPECT_EQ(j["CheckNo"], e.check);
    EXPECT_DOUBLE_EQ(j["PaidToDate"].get<double>(), e.paid);
    EXPECT_EQ(j["PaymentPosted"].get<std::string>() + "/" + j["InvoicePosted"].get<std::string>(), e.flags);
  }
  EXPECT_DOUBLE_EQ(v["000021"]["InvoiceAmount"].get<double>(), 40.0);
  EXPECT_EQ(v["000020"]["PayStatus"], "U");

  std::istringstream book(*check_book_);
  std::string account, line;
  std::getline(book, account);
  EXPECT_DOUBLE_EQ(nlohmann::json::parse(account)["CheckBookBalance"].get<double>(), 3680.0);
  std::map<std::string, double> transactions;
  while (std::getline(book, line)) {
    const auto t = nlohmann::json::parse(line);
    transactions[t["TranCheckNo"].get<std::string>()] += t["TranAmount"].get<double>();
  }
  EXPECT_EQ(transactions, (std::map<std::string, double>{{"    1001", -1020.0}, {"    1002", -300.0}}));

  EXPECT_EQ(journalByAccount(*journal_), (std::map<std::string, long>{{"1010", -132000},
                                                                      {"2000", -11000},
                                                                      {"4900", -2000},
                                                                      {"6100", 110000},
                                                                      {"6200", 30000},
                                                                      {"6300", 5000}}));
  EXPECT_NE(books_->find("== CHKFILE.1\n{\"BatchCount\":0}\n"), std::string::npos);
  EXPECT_NE(books_->find("== PAYSTEP\n== PAYCHKS\n"), std::string::npos) << "no journal of the step is left";
  EXPECT_NE(books_->find("001001  07/15/89"), std::string::npos) << "the register lists check 1001";
  EXPECT_NE(books_->find("001002  07/15/89"), std::string::npos) << "the register lists check 1002";
}

TEST_F(PaymentCycleCrash, ACrashAtAnyWriteAndTheOperatorsRestartLeaveTheCleanBooks) {
  ASSERT_GT(counts_[0], 0);
  ASSERT_GT(counts_[1], 0);
  ASSERT_GT(counts_[3], 0);
  std::vector<std::string> faults(static_cast<size_t>(totalWrites() + 1));
  testsupport::forEachWrite(1, totalWrites(), [&](long n) { faults[static_cast<size_t>(n)] = crashAndRestart(n, ""); });
  for (const std::string& f : faults) EXPECT_EQ(f, "");
}

TEST_F(PaymentCycleCrash, AFailedWriteInEachProgramAndTheOperatorsRestartLeaveTheCleanBooks) {
  // The first, a middle and the last write of each program that writes.
  std::vector<long> points;
  long first = 1;
  for (const long writes : counts_) {
    if (writes > 0)
      for (const long n : {first, first + writes / 2, first + writes - 1})
        if (std::find(points.begin(), points.end(), n) == points.end()) points.push_back(n);
    first += writes;
  }
  std::vector<std::string> faults(points.size());
  testsupport::forEachWrite(1, static_cast<long>(points.size()), [&](long i) {
    faults[static_cast<size_t>(i - 1)] = crashAndRestart(points[static_cast<size_t>(i - 1)], ":2");
  });
  for (const std::string& f : faults) EXPECT_EQ(f, "");
}

}  // namespace
