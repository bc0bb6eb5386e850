// Crashes and fails MASTERS at each of its writes in turn. Every write is one whole
// record: after a crash at write N the vendor file holds exactly the writes before N,
// and a write that fails leaves the record on file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/fault_walk.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Installation;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

testsupport::ProcessResult apdata(const Installation& inst, std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), (kBin / "apdata").string());
  return runProcess(args, input, inst.env());
}

testsupport::ProcessResult masters(const Installation& inst, const std::string& keys,
                                   std::map<std::string, std::string> env_extra) {
  const fs::path script = inst.root() / "keys.txt";
  std::ofstream(script) << keys;
  auto env = inst.env();
  env["AP_KEYS"] = script.string();
  env.merge(env_extra);
  return runProcess({(kBin / "MASTERS").string()}, "", env, inst.root());
}

// Key and name of every vendor, in key order.
std::string vendors(const Installation& inst) {
  auto d = apdata(inst, {"dump", "VENDOR"});
  EXPECT_EQ(d.exit_code, 0) << d.err;
  std::string seen;
  std::istringstream lines(d.out);
  for (std::string line; std::getline(lines, line);) {
    const auto name = line.find("\"VendorName\":\"") + 14;
    seen += line.substr(14, 5) + " " + line.substr(name, line.find('"', name) - name) + "\n";
  }
  return seen;
}

void prepare(const Installation& inst) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(inst, {"load", "VENDOR"},
                   "{\"VendorKey\":\"00100\",\"VendorName\":\"ACME SUPPLY CO\"}\n"
                   "{\"VendorKey\":\"00200\",\"VendorName\":\"BAKER PAPER\"}\n")
                .exit_code,
            0);
}

// Add 00400, rename ACME, delete ACME: an Insert, an Update and a Delete.
const std::string kSession = "A400<Enter>NEW CO<F10>R100<F10><Enter>ACME CO<F10><Shift-F2>y<Esc>";
// The vendor file after 0, 1, 2 and 3 of those writes.
const std::string kAfter[] = {
    "00100 ACME SUPPLY CO\n00200 BAKER PAPER\n",
    "00100 ACME SUPPLY CO\n00200 BAKER PAPER\n00400 NEW CO\n",
    "00100 ACME CO\n00200 BAKER PAPER\n00400 NEW CO\n",
    "00200 BAKER PAPER\n00400 NEW CO\n",
};

TEST(MastersWrites, TheSessionMakesThreeWrites) {
  Installation inst;
  prepare(inst);
  const fs::path count = inst.root() / "count";
  const auto r = masters(inst, kSession, testsupport::countWritesInto(count));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::stringstream text;
  text << std::ifstream(count).rdbuf();
  EXPECT_EQ(text.str(), "writes 3\n");
  EXPECT_EQ(vendors(inst), kAfter[3]);
}

TEST(MastersWrites, ACrashAtEachWriteLeavesTheWritesBeforeIt) {
  for (int n = 1; n <= 3; ++n) {
    Installation inst;
    prepare(inst);
    const auto r = masters(inst, kSession, testsupport::faultAt(n));
    EXPECT_NE(r.exit_code, 0) << "write " << n;
    EXPECT_EQ(vendors(inst), kAfter[n - 1]) << "crash at write " << n;
  }
}

TEST(MastersWrites, AFailedRewriteEndsOnTheErrorScreenAndKeepsTheRecord) {
  Installation inst;
  prepare(inst);
  // The rewrite fails as a damaged store would (status 2): the error screen, answered
  // by the next key, ends the program.
  const auto r = masters(inst, kSession, {{"AP_FAULT_AT", "2:2"}});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(vendors(inst), kAfter[1]);
}

TEST(MastersWrites, AFailedSaveOfTheSetUpRecordKeepsItAsItWas) {
  Installation inst("ACME", "masters_screen = 4");
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(inst, {"load", "APACCTS", "--replace"},
                   "{\"RecordKey\":\"ONEREC\",\"AccountNo1\":\"1010\",\"AccountTitle1\":\"OPERATING CASH\"}\n")
                .exit_code,
            0);
  const std::string before = apdata(inst, {"dump", "APACCTS", "--hex"}).out;
  ASSERT_NE(before.find("OPERATING CASH"), std::string::npos);
  const auto r = masters(inst, "<Enter><Enter>MAIN CASH<F10><Enter>", {{"AP_FAULT_AT", "1:2"}});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(apdata(inst, {"dump", "APACCTS", "--hex"}).out, before);
}

TEST(MastersSetUpScreens, AMissingOneRecordEndsOnTheErrorScreenBeforeAnyEditing) {
  Installation inst("ACME", "masters_screen = 5");
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(inst, {"ops", "APNAME"}, "[5, 0, \"ONEREC\"]\n[4, 0, \"ONEREC\"]\n").exit_code, 0);
  const fs::path screens = inst.root() / "screens.txt";
  const auto r = masters(inst, "<Enter>", {{"AP_SCREEN", screens.string()}});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::stringstream transcript;
  transcript << std::ifstream(screens).rdbuf();
  // Get Equal finds no record: status 4, with a blank in its sign position.
  EXPECT_NE(transcript.str().find("Btrieve Error -  4 on APNAME"), std::string::npos) << transcript.str();
  EXPECT_EQ(transcript.str().find(" Company Name:"), std::string::npos);  // no key was read on the form
  EXPECT_EQ(apdata(inst, {"dump", "APNAME"}).out, "");
}

}  // namespace
