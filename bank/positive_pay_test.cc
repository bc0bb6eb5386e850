// The bank file: its CSV rows worked out by hand from the layout, its name, and a
// file written exactly once, a kill at any of its writes and the call again
// included.

#include "bank/positive_pay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "store/test_support.h"

namespace bank {
namespace {

namespace fs = std::filesystem;

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PositivePay, TheCsvHasTheHeaderAndARowPerCheckQuotedWhereItMust) {
  const std::vector<PositivePayRow> rows = {
      {"BANK1          ", 1001, "890715", records::Cents(102000), "ACME SUPPLY CO           ", 'I'},
      {"BANK1          ", 1002, "890715", records::Cents(5), "SMITH, JONES \"AND\" CO    ", 'I'},
      {"1", 999999, "891231", records::Cents(-30000), "BAKER PAPER", 'V'},
  };
  EXPECT_EQ(positivePayCsv(rows),
            "account,check_number,issue_date,amount,payee,status\r\n"
            "BANK1,1001,1989-07-15,1020.00,ACME SUPPLY CO,I\r\n"
            "BANK1,1002,1989-07-15,0.05,\"SMITH, JONES \"\"AND\"\" CO\",I\r\n"
            "1,999999,1989-12-31,300.00,BAKER PAPER,V\r\n");
  EXPECT_EQ(positivePayCsv({}), "account,check_number,issue_date,amount,payee,status\r\n");
}

TEST(PositivePay, TheNameCarriesTheCashAccountTheDateAndTheTime) {
  EXPECT_EQ(positivePayStamp("07/15/89", "10:15:30"), "890715-101530");
  EXPECT_EQ(positivePayStamp("07/ 5/89", "09:05:00"), "890705-090500");
  EXPECT_EQ(positivePayName('1', "890715-101530"), "POSPAY-1-890715-101530.csv");
  EXPECT_EQ(positivePayName('4', "890715-101530", 3), "POSPAY-4-890715-101530-3.csv");
}

TEST(PositivePay, AFolderThatIsMissingOrAFileIsNamedAsSuch) {
  store::testing::TempDir dir;
  EXPECT_EQ(folderProblem(dir.path()), std::nullopt);
  EXPECT_EQ(folderProblem(dir.path() / "missing"), "it does not exist");
  std::ofstream(dir.path() / "plain") << "x";
  EXPECT_EQ(folderProblem(dir.path() / "plain"), "it is not a folder");
}

TEST(PositivePay, AFileIsWrittenOnceAndANameTakenByAnotherRunGetsTheNextCopy) {
  store::testing::TempDir dir;
  const std::string ours = "account\r\nBANK1\r\n", theirs = "account\r\nBANK2\r\n";
  EXPECT_EQ(writePositivePayOnce(dir.path(), '1', "890715-101530", "RUNA", ours), "POSPAY-1-890715-101530.csv");
  // Called again for the same step, as a restart does: the same file, no second one.
  EXPECT_EQ(writePositivePayOnce(dir.path(), '1', "890715-101530", "RUNA", ours), "POSPAY-1-890715-101530.csv");
  // Another company's run of the same cash account in the same second.
  EXPECT_EQ(writePositivePayOnce(dir.path(), '1', "890715-101530", "RUNB", theirs), "POSPAY-1-890715-101530-2.csv");
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"POSPAY-1-890715-101530.csv", "POSPAY-1-890715-101530-2.csv"}));
  EXPECT_EQ(contentOf(dir.path() / "POSPAY-1-890715-101530.csv"), ours);
  EXPECT_EQ(contentOf(dir.path() / "POSPAY-1-890715-101530-2.csv"), theirs);
}

// A kill at each write of the file (the beside file emptied and written, the link,
// the beside file removed), then the call the restart makes: one file, whole.
TEST(PositivePay, AKillAtAnyWriteAndTheCallAgainLeaveOneWholeFile) {
  const std::string content = "account,check_number\r\nBANK1,1001\r\n";
  long killed = 0;
  for (long n = 1;; ++n) {
    store::testing::TempDir dir;
    if (!store::testing::killedAtWrite(n, [&] { writePositivePayOnce(dir.path(), '2', "890715-101530", "RUN", content); }))
      break;
    ++killed;
    EXPECT_EQ(writePositivePayOnce(dir.path(), '2', "890715-101530", "RUN", content), "POSPAY-2-890715-101530.csv");
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"POSPAY-2-890715-101530.csv"}) << "killed at write " << n;
    EXPECT_EQ(contentOf(dir.path() / "POSPAY-2-890715-101530.csv"), content) << "killed at write " << n;
  }
  EXPECT_EQ(killed, 4);
}

}  // namespace
}  // namespace bank
